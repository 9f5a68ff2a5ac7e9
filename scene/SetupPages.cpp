// The choose-category page, the set-up page and the choose-questions page.
#include "menu/MenuConnecterObject.h"
#include "menu/QuestionUI.h"
#include "menu/SubsectionUI.h"
#include "scene/Layout.h"
#include "scene/MenuPages.h"
#include "scene/RecorderLayout.h"
#include "scene/Style.h"

namespace menuscene {

namespace {

// The all-categories button and the tile template both lead to setup.enterSetup. Each passes on
// its Subsection as a shared_ptr that is moved, so the lambdas keep no share in it. They capture m
// by reference, so m has to outlive this page.
void buildChooseCategoryPage(engine::GameObject& canvas, MainMenuManager& m) {
    auto& p = page(canvas, "chooseCatUI", "Choose a category");
    auto& all = layout::button(p, "AllCategories", "chooseAll", "All categories", wide(120, 76));
    auto& allUi = all.gameObject().addComponent<SubsectionUI>();
    allUi.setUpGame = [&m](std::shared_ptr<Subsection> s) { m.setup.enterSetup(std::move(s)); };
    allUi.catalog = &m.subsec;
    auto& tile = listTemplate(p, "CategoryList", "CategoryTile", 216, 610, 88, 1);
    tile.addComponent<engine::Image>().color = {1, 1, 1, 0.5f};
    tile.addComponent<SubsectionUI>().setUpGame = [&m](std::shared_ptr<Subsection> s) {
        m.setup.enterSetup(std::move(s));
    };
    style::give(tile, style::Role::Tile);
    // The name sits in an input field; with interactable off, a tap on the tile cannot start
    // editing it.
    layout::input(tile, "Name", "catName", {8, 4, 330, 50}).interactable = false;
    layout::button(tile, "Choose", "chooseSub", "Play", {356, 12, 128, 64});
    tabButton(m, p, "Back", "Back", Globals::menuTab::playerMenu, 846);
    m.chooseCatUI = &p;
}

// Offers two ways to pick sounds, by hand or at random. m.setup receives the raw address of each
// panel, field and notice built here, so none of them may be destroyed while it still uses them.
void buildSetupPage(engine::GameObject& canvas, MainMenuManager& m) {
    auto& p = page(canvas, "GameSetupUI", "Game set-up");
    auto& choose = layout::object(&p, "gameSetupChooseQuestionsUI", wide(200, 80));
    layout::button(choose, "Choose", "ChooseQuestions", "Choose the sounds", {0, 0, 400, 80},
                   [&m] { m.setup.ChooseQuestions(); });
    m.setup.gameSetupChooseQuestionsUI = &choose;
    auto& random = layout::object(&p, "gameSetupRandomSoundsUI", wide(320, 80));
    layout::button(random, "Random", "chooseRandomSounds", "Random sounds", {0, 0, 400, 80},
                   [&m] { m.setup.chooseRandomSounds(); });
    m.setup.gameSetupRandomSoundsUI = &random;

    auto& number = layout::object(&p, "NumRandomQuestionsUI", {70, 220, 400, 260});
    // The page opens on the two choices. Nothing in this function turns the panel on again; that
    // is left to whoever uses m.setup.NumRandomQuestionsUI.
    number.setActive(false);
    layout::label(number, "Question", "How many sounds? (1 to 10)", {0, 0, 400, 50});
    m.setup.numQuestions = &layout::input(number, "Count", "numQuestions", {100, 60, 200, 64}, 3);
    // leadIn is set on the returned button, apart from its click handler. startPressed gets false
    // here and true on the choose-questions page, which tells the two Start buttons apart.
    layout::button(number, "Start", "StartGame", "Start", {0, 160, 400, 80}, [&m] {
        m.setup.StartGame();
    }).leadIn = [&m] { m.setup.startPressed(false); };
    m.setup.NumRandomQuestionsUI = &number;
    tabButton(m, p, "Back", "Back", Globals::menuTab::chooseCat, 830);

    // The three notices share this handler. It takes no argument, so it is not told which of them
    // was closed.
    auto off = [&m] { m.setup.numberSoundsSupportedOff(); };
    m.setup.noSoundsFoundRandomUI =
        &layout::notice(p, "noSoundsFoundRandomUI",
                        "No sounds to play here at this difficulty. Pick another category.",
                        "numberSoundsSupportedOff", off);
    m.setup.numberSoundsSuportedRandomUI =
        &layout::notice(p, "numberSoundsSuportedRandomUI", "Enter a number of sounds from 1 to 10.",
                        "numberSoundsSupportedOff", off);
    m.setup.numberSoundsSuportedUI =
        &layout::notice(p, "numberSoundsSuportedUI", "A game has from 1 to 10 sounds.",
                        "numberSoundsSupportedOff", off);
    m.GameSetupUI = &p;
}

void buildChooseQuestionsPage(engine::GameObject& canvas, MainMenuManager& m) {
    auto& p = page(canvas, "chooseQuestionsUI", "Choose up to 10 sounds");
    // The parts are centred in the 80-unit row: the 64-high controls start at 8 (8 + 64 + 8) and
    // the 50-high name at 15. A new row height means new offsets for each.
    auto& row = listTemplate(p, "SoundList", "SoundRow", 116, 700, 80, 1);
    row.addComponent<engine::Image>().color = {1, 1, 1, 1};
    style::give(row, style::Role::Row);
    layout::label(row, "SoundName", "", {14, 15, 280, 50}).align = engine::TextAlign::Left;
    buildRecorder(row, "Recorder", {318, 8, 64, 64}, "", "playCat");
    layout::toggle(row, "Select", "toggleChange", {408, 8, 64, 64});
    row.addComponent<QuestionUI>();
    layout::button(p, "Start", "StartGameChoosenQuestions", "Start", {70, 836, 400, 80}, [&m] {
        m.setup.StartGameChoosenQuestions();
    }).leadIn = [&m] { m.setup.startPressed(true); };
    // buttonLook finds the look of a setMenu button by its object name, so renaming "Back" would
    // lose the round back icon.
    auto& back = layout::button(p, "Back", "setMenu", "Back", {});
    layout::headerBack(back.gameObject());
    auto& tab = back.gameObject().addComponent<MenuConnecterObject>();
    tab.tab = Globals::menuTab::toRandom;
    tab.menu = &m;
    tab.ChooseQuestions = &p;

    // Shared by two notices; the unplayable-sounds notice below has its own handler.
    auto off = [&m] { m.setup.numberSoundsSupportedChooseOff(); };
    m.setup.noSoundsFoundChooseUI =
        &layout::notice(p, "noSoundsFoundChooseUI", "There are no sounds here.",
                        "numberSoundsSupportedChooseOff", off);
    m.setup.numberSoundsSuportedChooseUI =
        &layout::notice(p, "numberSoundsSuportedChooseUI", "Select from 1 to 10 sounds.",
                        "numberSoundsSupportedChooseOff", off);
    m.setup.unplayableSoundsUI = &layout::notice(p, "unplayableSoundsUI", "", "unplayableSoundsOff",
                                                 [&m] { m.setup.unplayableSoundsOff(); });
    // This page is kept in m.setup, whereas the other two pages are kept in m itself.
    m.setup.chooseQuestionsUI = &p;
}

} // namespace

void buildSetupPages(engine::GameObject& canvas, MainMenuManager& m) {
    buildChooseCategoryPage(canvas, m);
    buildSetupPage(canvas, m);
    buildChooseQuestionsPage(canvas, m);
}

} // namespace menuscene
