// Every page of the game as the renderer draws it, on the phones players hold and on the
// desktop's window: each text reads against what it sits on (4.5:1, or 3:1 from 24 units up),
// and each screen fits (support/FitCheck.h): every control a finger's 48 CSS pixels, inside
// the safe area, no text under 12 CSS pixels, nothing over anything else.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MainMenuManager.h"
#include "platform/HeadlessImGui.h"
#include "platform/imgui/FontAtlas.h"
#include "platform/imgui/FontLocator.h"
#include "platform/imgui/SceneRenderer.h"
#include "platform/imgui/ShownRound.h"
#include "platform/imgui/UiMap.h"
#include "scene/GameScene.h"
#include "scene/Style.h"
#include "state/Globals.h"
#include "state/Subsection.h"
#include "state/player.h"
#include "support/EngineFixture.h"
#include "support/FitCheck.h"

namespace {

using engine::GameObject;

// A screen in CSS pixels, its density and the edges it keeps clear (CSS pixels).
struct Screen {
    // Also becomes the suffix of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char* name;
    // The ratio is device pixels per CSS pixel: 390 x 844 at 3 is drawn as 1170 x 2532.
    float width, height, ratio;
    // Left, top, right, bottom. The last landscape entry keeps 47 clear at both sides and 21 at
    // the foot.
    platform::Insets safe;
};

const Screen kScreens[] = {
    {"Window540x960", 540, 960, 1, {}},
    {"Phone360x640", 360, 640, 2, {}},
    {"Phone390x844", 390, 844, 3, {0, 47, 0, 34}}, // a notch and a home bar
    {"Phone412x915", 412, 915, 1, {}},
    {"Landscape640x360", 640, 360, 2, {}},
    {"Landscape844x390", 844, 390, 1, {47, 0, 47, 21}},
};

// Builds the whole game scene for one screen. Tests bring up a page and call check(), which draws
// it and judges the last frame; the figures it gathers are printed at the end.
class Readability : public EngineFixture, public ::testing::WithParamInterface<Screen> {
  protected:
    void SetUp() override {
        const Screen& sc = GetParam();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither reads nor writes its settings, so one run cannot
        // influence the next.
        io.IniFilename = nullptr;
        // The game's own faces where they are installed, for true text widths.
        const auto folders = platform::fontSearchFolders();
        const auto fonts =
            platform::loadGameFonts(platform::findFont(folders), platform::findFont(folders, true),
                                    platform::findIconFont(folders), 48);
        font = fonts.regular;
        bold = fonts.bold;
        unsigned char* pixels;
        int w, h;
        // ImGui needs a built atlas before the first NewFrame(); the pixels themselves are not
        // used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        // ImGui works in device pixels here, as does the layout that check() fits.
        io.DisplaySize = ImVec2(sc.width * sc.ratio, sc.height * sc.ratio);
        game = buildGameScene(*engine);
        platform::showRound(game.round);
        advance(0.5);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        ImGui::DestroyContext();
        // Printed even when everything passes, to show how close each page comes to the limits.
        for (const auto& [page, least] : smallest)
            std::printf("[ fit      ] %s %s: smallest control %.0f CSS px (%s), text %.1f CSS px "
                        "(\"%s\")\n",
                        GetParam().name, page.c_str(), least.control, least.controlPath.c_str(),
                        least.text, least.textShown.c_str());
    }

    // Draws a few frames (past every fade) and checks what the last one shows.
    void check(const std::string& what) {
        const Screen& sc = GetParam();
        // The layout is fitted in device pixels, so the edges are scaled like the size: a 47 notch
        // at ratio 3 becomes 141.
        const platform::Insets safe{sc.safe.left * sc.ratio, sc.safe.top * sc.ratio,
                                    sc.safe.right * sc.ratio, sc.safe.bottom * sc.ratio};
        platform::RenderContext ctx;
        ctx.layout = platform::PortraitLayout::fit(sc.width * sc.ratio, sc.height * sc.ratio,
                                                   sc.ratio, safe);
        ctx.font = font;
        ctx.boldFont = bold;
        // Matches the size the faces were loaded at in SetUp.
        ctx.fontPixels = 48;
        ctx.listTexts = true;
        // Half a second of frames, with the engine and ImGui kept in step.
        for (int i = 0; i < 30; ++i) {
            ImGui::GetIO().DeltaTime = 1.f / 60;
            engine->frame(1.f / 60);
            ImGui::NewFrame();
            renderer.draw(scene(), ctx, 1.f / 60);
            ImGui::Render();
        }
        ++pages;
        // With no texts the contrast loop would pass without having checked anything.
        EXPECT_FALSE(renderer.drawnTexts().empty()) << what << " shows no text";
        for (const auto& t : renderer.drawnTexts()) {
            // Disabled controls are dimmed on purpose, so their texts are exempt from the contrast
            // rule.
            if (t.disabled) continue;
            const float ratio = style::contrast(t.ink, t.background);
            EXPECT_GE(ratio, style::neededContrast(t.fontSize))
                << what << ": \"" << t.text << "\" (" << t.path << ", " << t.fontSize
                << " units) has a contrast of " << ratio;
        }
        // The map is written to JSON and parsed back, so the fit rules are applied to the same
        // form that UiMap gives out.
        const auto map = nlohmann::json::parse(platform::UiMap::toJson(
            {renderer.controls(), renderer.texts(), false, static_cast<int>(sc.width * sc.ratio),
             static_cast<int>(sc.height * sc.ratio), &renderer.drawnTexts(), sc.ratio, safe,
             &renderer.cards()}));
        // Each fault is a non-fatal failure, so one run reports the faults of every page it
        // reaches.
        for (const auto& fault : fitcheck::faults(map))
            ADD_FAILURE() << sc.name << ", " << what << ": " << fault;
        // Keyed by the description: checking the same one twice keeps the later figures.
        smallest[what] = fitcheck::smallest(map);
    }

    // T::disabled is used to put the menu's own pages away before a test activates a panel by
    // hand.
    void showPage(Globals::menuTab tab) {
        Globals::menuState = tab;
        game.menu->updateUI();
    }

    GameObject& find(const std::string& name) {
        GameObject* o = scene().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    // Each popup of the page shown over it in turn.
    void checkPopupsOf(GameObject& page, const std::string& what) {
        // Looks at direct children only. Each popup is closed again before the next opens, so two
        // never overlap and cause false faults.
        for (auto& c : page.children())
            if (platform::SceneRenderer::isDialog(*c)) {
                c->setActive(true);
                check(what + " with " + c->name);
                c->setActive(false);
            }
    }

    platform::SceneRenderer renderer;
    GameScene game;
    // Both faces belong to the ImGui context and are gone once TearDown destroys it.
    ImFont* font = nullptr;
    ImFont* bold = nullptr;
    // Counts the calls of check(), so that the menu walk can tell whether it skipped pages.
    int pages = 0;
    std::map<std::string, fitcheck::Smallest> smallest;
};

TEST_P(Readability, EveryMenuPageAndPopupReadsAndFits) {
    using T = Globals::menuTab;
    const std::pair<T, const char*> tabs[] = {
        {T::main, "mainMenuUI"},       {T::categories, "categoryUI"},
        {T::chooseCat, "chooseCatUI"}, {T::playerMenu, "playerMenuUI"},
        {T::help, "aboutMenuUI"},      {T::settings, "settingsMenuUI"},
        {T::credits, "creditsMenuUI"}, {T::instruction, "instructionMenuUI"},
        {T::tips, "tipsMenuUI"},
    };
    // The notices that name sounds, at their longest: names of 15 letters, as many as named.
    std::string names;
    for (int i = 0; i < 10; ++i)
        names += (i ? ", " : "") + std::string("Grandfather Clo");
    // The second notice names five sounds: a name and its separator take 15 + 2 = 17 letters, and
    // 5 * 17 - 2 = 83 drops the last separator.
    const std::pair<const char*, std::string> naming[] = {
        {"unplayableSoundsUI", names + " cannot be played: their files could not be loaded. "
                                       "Record them again on their categories' pages, or choose "
                                       "other sounds."},
        {"diskErrorSoundsUI",
         "Some of your sounds could not be loaded: " + names.substr(0, 5 * 17 - 2) +
             " and 95 more. Games leave them out until you record them "
             "again."}};
    // The texts are set before the walk starts, so the notices carry them whenever they are shown.
    for (const auto& [notice, text] : naming)
        find(notice).find("Message")->getComponent<engine::Text>()->text = text;
    for (auto [tab, page] : tabs) {
        showPage(tab);
        check(page);
        checkPopupsOf(find(page), page);
    }
    // The pages a game's set-up and a category's editing open, with their popups.
    for (const char* page : {"editCategoryUI", "GameSetupUI", "chooseQuestionsUI"}) {
        // No tab in the list above leads to these pages, so the menu is put away and each page is
        // activated directly.
        showPage(T::disabled);
        GameObject& p = find(page);
        p.setActive(true);
        check(page);
        checkPopupsOf(p, page);
        p.setActive(false);
    }
    // Over a page: the strip that says the stored sounds are loading, the disk-error panels.
    showPage(T::main);
    auto& loading = find("loadingSoundsUI");
    auto* notice = loading.getComponent<LoadingSoundsNotice>();
    ASSERT_NE(notice, nullptr);
    notice->setEnabled(false); // it hides itself once nothing loads
    notice->message->text = LoadingSoundsNotice::text(12, 40);
    for (const char* over : {"loadingSoundsUI", "diskErrorConfigUI", "diskErrorSoundsUI"}) {
        GameObject& o = find(over);
        // The main page stays active underneath, so the fit check sees both together.
        o.setActive(true);
        check(std::string("mainMenuUI with ") + over);
        o.setActive(false);
    }
    // A new category's random colour (its tile half transparent) still carries its name.
    auto& m = *game.menu;
    ASSERT_FALSE(m.subsec.empty());
    // One bright and one dark tile, both half transparent, since ink that reads on one may not
    // read on the other.
    m.subsec.front()->catColor = {0.2f, 0.9f, 0.95f, 0.5f};
    m.subsec.back()->catColor = {0.1f, 0.05f, 0.4f, 0.5f};
    showPage(T::categories);
    check("categories with new colours");
    // A category's rows of sounds, for editing and for choosing a game's sounds.
    m.sounds.editCatagory(m.subsec.front());
    // Opening a category takes game time, so the page is checked only after it has had 2 s to come
    // up; the assertion stops the test if it has not.
    advance(2);
    ASSERT_TRUE(find("editCategoryUI").activeSelf());
    check("editCategoryUI with its sounds");
    // The edited category is left before the set-up opens, so its page is not drawn under the next
    // one.
    m.sounds.exitSub();
    advance(2);
    showPage(T::disabled);
    m.setup.enterSetup(m.subsec.front());
    advance(2);
    // The list of sounds is opened from the set-up page, so enterSetup() and its wait have to come
    // first.
    m.setup.ChooseQuestions();
    advance(2);
    ASSERT_TRUE(find("chooseQuestionsUI").activeSelf());
    check("chooseQuestionsUI with its sounds");
    // The walk makes 18 checks without popups: 9 tabs, 3 pages opened by hand, 3 panels over the
    // main page and 3 with changed content. At least 12 popups must therefore have been found,
    // which catches popups that isDialog() no longer recognises.
    EXPECT_GE(pages, 30) << "pages left out of the walk";
}

// No round is played here. The panels are activated by hand and filled with sample texts, which
// makes each one reachable without recording or scoring.
TEST_P(Readability, TheRoundsScreensReadAndFitForNinePlayers) {
    showPage(Globals::menuTab::disabled);
    // The list is global, so players from an earlier test are dropped first.
    Globals::playerList.clear();
    for (int i = 0; i < 9; ++i) {
        auto p = std::make_shared<player>();
        p->playerName = "Player " + std::to_string(i + 1);
        Globals::playerList.push_back(p);
    }
    auto setText = [&](const std::string& name, const std::string& text) {
        find(name).getComponent<engine::Text>()->text = text;
    };
    for (const char* label : {"playerNameGameLoop", "playerNamePlayerTransition"})
        setText(label, "Player 9");
    for (const char* label : {"SoundTextMainLoop", "currentQuestionSoundTransition", "ResultsXofY",
                              "currentQuestionPlayerTransition"})
        setText(label, "2 of 3");
    for (const char* label : {"wordTextGameLoop", "soundTextSoundTransition",
                              "SoundTextPlayerTransition", "wordTextRegResults"})
        setText(label, "Cat Meow");
    setText("catNameGameLoop", "Animals");
    for (const char* panel : {"gameLoopUI", "soundTransitionUI", "playerTransitionUI",
                              "currentResultsUI", "finalResultsUI"}) {
        GameObject& p = find(panel);
        p.setActive(true);
        // The turn's banner shows from the sound's first play to the end of the turn.
        if (GameObject* banner = p.find("nextPlayerUI")) banner->setActive(true);
        // A part that this panel does not have is skipped, so one list serves all five panels.
        for (const char* part :
             {"recorderTemplate", "gameLoopTutorialUI", "scoreRowTemplate", "rowTemplate"})
            if (GameObject* o = p.find(part)) {
                o->setActive(true);
                // Only empty texts are filled, which keeps the captions the scene was built with.
                // The score and the rank then get values of their own kind in place of the filler
                // name.
                for (auto* t : o->getComponentsInChildren<engine::Text>())
                    if (t->text.empty()) t->text = "Player 4";
                if (auto* score = o->find("scoreText"))
                    score->getComponent<engine::Text>()->text = "85.5%";
                if (auto* rank = o->find("playerRankText"))
                    rank->getComponent<engine::Text>()->text = "4";
                // The hint is switched on as well, so that the row is checked with everything it
                // can show.
                if (auto* quiet = o->find("TooQuietText")) quiet->setActive(true);
            }
        for (const char* place : {"Place1st", "Place2nd", "Place3rd"})
            if (GameObject* o = p.find(place)) {
                o->find("playerText")->getComponent<engine::Text>()->text = "Player 2";
                o->find("scoreText")->getComponent<engine::Text>()->text = "61.0%";
            }
        check(panel);
        // Hidden before the next panel, or the two would be drawn over each other and reported as
        // faults.
        p.setActive(false);
    }
    for (const char* dialog : {"confirmNoExitGameplay", "calculatingScoresUI"}) {
        // The loop above left this panel hidden, and the dialogs are to be checked over it.
        find("gameLoopUI").setActive(true);
        find(dialog).setActive(true);
        check(dialog);
        find(dialog).setActive(false);
    }
}

// Runs both tests once for each screen, so a new entry in kScreens needs no other change.
INSTANTIATE_TEST_SUITE_P(Screens, Readability, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
