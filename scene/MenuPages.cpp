/*
 * Builds the menu's pages under one canvas and stores pointers to them in the MainMenuManager.
 * Pages start hidden, and their controls call back into the controller, which the handlers hold by
 * reference, so it must outlive them. buildMenuPages runs the area builders first and then makes
 * one pass over the finished pages that turns their titles into header bars. That pass finds its
 * objects by the names "Title" and "Back", so renaming either changes how a page looks.
 */
#include "scene/MenuPages.h"

#include "effects/TemplateHolder.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MenuConnecterObject.h"
#include "scene/Layout.h"
#include "scene/ListLayout.h"
#include "scene/Style.h"

namespace menuscene {

using layout::Box;

namespace {
constexpr engine::Color kPage = style::kPalette.canvas;

// Every page's title is a header bar, and its back control a round icon at the bar's left.
void headerBars(engine::GameObject& canvas) {
    // Looks only at the canvas's direct children. The parent test leaves alone a Title that
    // belongs to something nested inside a page, and the main page is skipped because its Title is
    // the logo.
    for (auto& p : canvas.children()) {
        auto* title = p->find("Title");
        if (!title || title->parent() != p.get() || p->name == "mainMenuUI") continue;
        title->position = {0, 0, 0};
        title->size = {540, style::kSpace.headerH};
        auto* t = title->getComponent<engine::Text>();
        t->fontSize = style::kType.title;
        if (t->text.size() > 18) t->fontSize = style::kType.heading;
        style::give(*title, style::Role::Header);
        // The Button test comes before the caption is read: layout::button puts the Text on the
        // button's own object, so a Back made that way has the Text dereferenced here. A Back with
        // an empty caption stays as it was built.
        for (auto& c : p->children())
            if (c->name == "Back" && c->getComponent<engine::Button>() &&
                !c->getComponent<engine::Text>()->text.empty())
                layout::headerBack(*c);
    }
}
} // namespace

// The left edge of 70 centres the box: (540 - 400) / 2 = 70. Another width needs another x.
Box wide(float y, float h) {
    return {70, y, 400, h};
}

// The empty Box covers the whole canvas through its defaults. The title's box is provisional:
// headerBars replaces it, except on the main page, where buildInfoPages sets it for the logo.
engine::GameObject& page(engine::GameObject& canvas, const std::string& name,
                         const std::string& title) {
    auto& p = layout::panel(&canvas, name, {}, kPage, false);
    layout::label(p, "Title", title, {20, 30, 500, 70}, style::kType.title);
    return p;
}

engine::Button& tabButton(MainMenuManager& m, engine::GameObject& parent, const std::string& name,
                          const std::string& caption, Globals::menuTab tab, float y) {
    // No onClick is passed; the target tab and the controller travel in the MenuConnecterObject on
    // the same object.
    auto& b = layout::button(parent, name, "setMenu", caption, wide(y));
    auto& connecter = b.gameObject().addComponent<MenuConnecterObject>();
    connecter.tab = tab;
    connecter.menu = &m;
    return b;
}

engine::GameObject& listTemplate(engine::GameObject& page, const std::string& listName,
                                 const std::string& templateName, float top, float height,
                                 float rowHeight, int columns) {
    auto& list = layout::object(&page, listName, {20, top, 500, height});
    auto& arrange = list.addComponent<ListLayout>();
    arrange.columns = columns;
    // The columns share 500 units less the gaps. Two columns with spacing 8 give (500 - 8) / 2 =
    // 246; ListLayout then starts the second at 246 + 8 = 254, which ends exactly at 500. columns
    // must be at least 1, since both places divide by it.
    const float width =
        (500 - arrange.spacing * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    auto& templ = layout::object(&list, templateName, {0, 0, width, rowHeight});
    // ListLayout skips inactive children, so the template takes up no cell.
    templ.setActive(false);
    page.addComponent<TemplateHolder>().template_ = &templ;
    return templ;
}

void buildMenuPages(engine::GameObject& canvas, MainMenuManager& m) {
    buildInfoPages(canvas, m);
    buildCatalogPages(canvas, m);
    buildSetupPages(canvas, m);
    buildSettingsPage(canvas, m);
    headerBars(canvas);
}

void buildInfoPages(engine::GameObject& canvas, MainMenuManager& m) {
    using T = Globals::menuTab;
    auto& main = page(canvas, "mainMenuUI", "Soundalike");
    // The game's name as its logo, then Play large and the other pages two by two.
    auto* logo = main.find("Title");
    logo->position = {20, 70, 0};
    logo->size = {500, 190};
    logo->getComponent<engine::Text>()->fontSize = style::kType.logo;
    style::give(*logo, style::Role::Logo);
    layout::label(main, "Tagline", "Imitate the sound. Beat your friends.", {20, 270, 500, 50}, 24)
        .color = style::kPalette.inkSoft;
    auto& play = tabButton(m, main, "Play", "Play", T::playerMenu, 360).gameObject();
    play.size = {400, 96};
    play.getComponent<engine::Text>()->fontSize = style::kType.heading;
    struct Tab {
        const char* name;
        const char* caption;
        T tab;
    };
    const Tab tabs[] = {{"Categories", "Categories", T::categories},
                        {"Settings", "Settings", T::settings},
                        {"HowToPlay", "How to play", T::instruction},
                        {"Tips", "Tips", T::tips},
                        {"About", "About", T::help},
                        {"Credits", "Credits", T::credits}};
    for (int i = 0; i < 6; ++i) {
        // Integer division picks the row: i = 3 (Tips) gives row 1, so y = 500 + 96 = 596, and the
        // odd index puts it at x = 275. The columns span 70 to 265 and 275 to 470, keeping the
        // outer edges of wide(). The loop's 6 must match the table's length.
        auto& b = tabButton(m, main, tabs[i].name, tabs[i].caption, tabs[i].tab, 500 + 96 * (i / 2))
                      .gameObject();
        b.position.x = i % 2 ? 275 : 70;
        b.size = {195, 80};
        b.getComponent<engine::Text>()->fontSize = style::kType.label;
    }
    m.mainMenuUI = &main;

    // slot is the address of a pointer member of the controller, so one loop can fill a different
    // field for each page.
    struct Info {
        const char* field;
        engine::GameObject** slot;
        const char* title;
        const char* text;
    };
    const Info infos[] = {
        {"aboutMenuUI", &m.aboutMenuUI, "About",
         "Soundalike plays a sound; every player imitates it into the microphone and the game "
         "scores how close each imitation comes, from 0 to 99.999."},
        {"instructionMenuUI", &m.instructionMenuUI, "How to play",
         "Enter the players, pick a category and start. Listen to the sound, press the "
         "microphone, imitate it, press it again, then pass the device on."},
        {"tipsMenuUI", &m.tipsMenuUI, "Tips",
         "Hold the device close. Match the rhythm and the pitch of the sound; loud parts count "
         "the most. Record your own sounds in the categories page."},
        {"creditsMenuUI", &m.creditsMenuUI, "Credits",
         "Made by the Soundalike developers. Every sound of the game is synthesised by its own "
         "code. Free software under the GNU GPL, version 3 or later."},
    };
    for (const Info& info : infos) {
        auto& p = page(canvas, info.field, info.title);
        layout::label(p, "Text", info.text, {40, 130, 460, 240}, 26).align =
            engine::TextAlign::Left;
        tabButton(m, p, "Back", "Back", T::main, 820);
        *info.slot = &p;
    }
    // Must follow the loop above, which fills m.instructionMenuUI, the parent used here. The
    // page's text ends at y = 130 + 240 = 370, so a card at 400 clears it.
    auto& tutorial = layout::panel(m.instructionMenuUI, "gameLoopTutorialUI", {30, 400, 480, 160},
                                   style::kPalette.surface, false);
    style::give(tutorial, style::Role::Card);
    layout::label(tutorial, "Text",
                  "Each turn: listen, record, done. The results show after every sound.",
                  {10, 10, 460, 140}, 22);
    m.gameLoopTutorialUI = &tutorial;

    // The disk-error panels sit over every page.
    auto off = [&m] { m.DiskErrorsOff(); };
    // The message is empty at build time, so the controller also keeps a pointer to its Text to
    // set the wording later. The sounds notice has fixed words and needs only its panel.
    auto& diskConfig = layout::notice(canvas, "diskErrorConfigUI", "", "DiskErrorsOff", off);
    m.diskErrorConfigTextUI = diskConfig.find("Message")->getComponent<engine::Text>();
    m.diskErrorConfigUI = &diskConfig;
    m.diskErrorSoundsUI =
        &layout::notice(canvas, "diskErrorSoundsUI", "Some of your sounds could not be loaded.",
                        "DiskErrorsOff", off);

    // Over every page, without covering it: a press that waits for the stored sounds says so.
    // A raised strip at the foot of the page with a spinner at its left.
    auto& loading = layout::panel(&canvas, "loadingSoundsUI", {20, 872, 500, 64},
                                  style::kPalette.surface, false);
    style::give(loading, style::Role::Spinner);
    auto& message = layout::label(loading, "Message", "", {64, 8, 424, 48}, 22);
    message.align = engine::TextAlign::Left;
    auto& notice = loading.addComponent<LoadingSoundsNotice>();
    notice.message = &message;
    m.nav.loading = &notice;
}

void buildSettingsPage(engine::GameObject& canvas, MainMenuManager& m) {
    auto& p = page(canvas, "settingsMenuUI", "Settings");
    layout::label(p, "AccuracyLabel", "Accuracy", {70, 140, 400, 40});
    m.settings.accuracySelector = &layout::selector(p, "accuracySelector", "accuracySelector",
                                                    {"Basic", "Standard", "Detailed"}, wide(185));
    layout::label(p, "DifficultyLabel", "Difficulty", {70, 270, 400, 40});
    m.settings.difficultySelector = &layout::selector(p, "difficultySelector", "difficultySelector",
                                                      {"Easy", "Medium", "Hard"}, wide(315));
    // Both selectors report to enumChange, which is not given the new index. The handlers are
    // attached after both selectors are stored in m.settings, so neither can fire before the
    // fields are set.
    m.settings.accuracySelector->onValueChanged = [&m](int) { m.settings.enumChange(); };
    m.settings.difficultySelector->onValueChanged = [&m](int) { m.settings.enumChange(); };
    layout::button(p, "Save", "confirmSettings", "Save settings", wide(430, 80),
                   [&m] { m.settings.confirmSettings(); });
    layout::button(p, "Restore", "confirmRestoreToDefalts", "Add the default categories",
                   wide(540, 72), [&m] { m.settings.confirmRestoreToDefalts(); })
        .gameObject()
        .getComponent<engine::Text>()
        ->fontSize = style::kType.label;
    // Leaves through exitSettings instead of a tabButton, but keeps the name Back so that
    // headerBars still finds it.
    layout::button(p, "Back", "exitSettings", "Back", wide(820),
                   [&m] { m.settings.exitSettings(); });

    auto& confirm = layout::dialog(p, "settingAffirmation", "Save these settings?");
    layout::button(confirm, "Yes", "saveAccuracySettings", "Save", layout::dialogButton(0, 2),
                   [&m] {
                       // The panel is looked up through m.settings at the press, so the field may
                       // be filled after the buttons are built.
                       m.settings.saveAccuracySettings();
                       m.settings.settingAffirmation->setActive(false);
                   });
    layout::button(confirm, "No", "closeSettingAffirmation", "Cancel", layout::dialogButton(1, 2),
                   [&m] { m.settings.settingAffirmation->setActive(false); });
    m.settings.settingAffirmation = &confirm;

    auto& restore = layout::dialog(
        p, "restoreToDefaltsAffirmation",
        "Add a fresh copy of every default category? Your own categories stay as they are.");
    // Unlike the save dialog's buttons, these two do not hide their dialog here; closing it is
    // left to the methods they call.
    layout::button(restore, "Yes", "restoreDefaultSounds", "Add", layout::dialogButton(0, 2),
                   [&m] { m.settings.restoreDefaultSounds(); });
    layout::button(restore, "No", "disableRestoreToDefalts", "Cancel", layout::dialogButton(1, 2),
                   [&m] { m.settings.disableRestoreToDefalts(); });
    m.settings.restoreToDefaltsAffirmation = &restore;

    m.settings.numberOfSupportedCategoriesRestoreUI =
        &layout::notice(p, "numberOfSupportedCategoriesRestoreUI",
                        "You already have 100 categories. Delete some first.", "tooManyError",
                        [&m] { m.tooManyError(); });
    m.settingsMenuUI = &p;
}

} // namespace menuscene
