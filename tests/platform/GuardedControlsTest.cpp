// Guarded controls as the window shows them: while a guard holds, the controls it blocks are
// drawn disabled (and listed so in the ui-map) and a click on them does nothing; when it ends
// they act again. Nothing looks pressable that a press would not reach.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "menu/MainMenuManager.h"
#include "platform/HeadlessImGui.h"
#include "platform/imgui/SceneRenderer.h"
#include "platform/imgui/ShownRound.h"
#include "round/MainGameLoop.h"
#include "scene/GameScene.h"
#include "state/Globals.h"
#include "support/EngineFixture.h"
#include "support/RoundFixture.h"

namespace {

// Runs the real scene against an ImGui context without a window. A test moves time with frames(),
// reads the controls of the last drawn frame, and presses them through ImGui's mouse state, so a
// disabled control is tried the same way as a live one.
class GuardedControls : public EngineFixture {
  protected:
    void SetUp() override {
        startHeadlessImGui(540, 960);
        const GameScene game = buildGameScene(*engine);
        platform::showRound(game.round);
        frames(30);
        menu = game.menu;
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        ImGui::DestroyContext();
    }

    // The engine and ImGui advance by the same 1/60 s, which lets frame counts stand for game
    // time: 30 frames are 0.5 s and 80 are about 1.33 s.
    void frames(int n) {
        platform::RenderContext ctx;
        ctx.layout = platform::PortraitLayout::fit(540, 960);
        ctx.fontPixels = ImGui::GetFontSize();
        for (int i = 0; i < n; ++i) {
            ImGui::GetIO().DeltaTime = 1.f / 60;
            engine->frame(1.f / 60);
            ImGui::NewFrame();
            renderer.draw(scene(), ctx, 1.f / 60);
            ImGui::Render();
        }
    }
    // Null means the last frame did not draw the control. The pointer leads into the renderer's
    // list, so look the control up again after drawing more frames.
    const platform::ShownControl* control(const std::string& name) const {
        for (auto& c : renderer.controls())
            if (c.name == name) return &c;
        return nullptr;
    }
    void click(const std::string& name) {
        const auto* c = control(name);
        ASSERT_NE(c, nullptr) << name;
        ImGuiIO& io = ImGui::GetIO();
        // The move, the press and the release each get a frame of their own, because ImGui reads
        // the mouse once per frame and needs to see the button down and then up over the same
        // item. One click therefore costs 3 frames of game time.
        io.MousePos = ImVec2(c->x + c->width / 2, c->y + c->height / 2);
        frames(1);
        io.MouseDown[0] = true;
        frames(1);
        io.MouseDown[0] = false;
        frames(1);
    }
    // A panel counts as shown only if its parents are active too; null counts as hidden.
    bool shown(engine::GameObject* panel) const { return panel && panel->activeInHierarchy(); }

    platform::SceneRenderer renderer;
    MainMenuManager* menu = nullptr;
};

TEST_F(GuardedControls, ACategorysPageIsBusyUntilItIsRebuiltAfterASave) {
    menu->sounds.editCatagory(menu->subsec.front());
    frames(80);
    ASSERT_TRUE(shown(menu->editCategoryUI));
    // Seeing the controls live first proves that the save is what disables them below.
    for (const char* op : {"exitSub", "addOne", "askDeleteSounds"}) {
        ASSERT_NE(control(op), nullptr) << op;
        EXPECT_TRUE(control(op)->enabled) << op;
    }

    // A new sound saved as it is: the page is rebuilt 1.2 s later.
    click("addOne");
    ASSERT_TRUE(shown(menu->sounds.changesUI));
    frames(30);
    click("saveAndCloseEditablePopUp");
    ASSERT_FALSE(shown(menu->sounds.changesUI));
    // These 2 frames and the two clicks below take 8 frames, about 0.13 s, so the checks all fall
    // well inside the 1.2 s wait.
    frames(2);
    for (const char* op : {"exitSub", "addOne", "askDeleteSounds"}) {
        ASSERT_NE(control(op), nullptr) << op << " is still shown";
        EXPECT_FALSE(control(op)->enabled) << op << " looks live while it does nothing";
    }
    click("exitSub");
    EXPECT_TRUE(shown(menu->editCategoryUI)) << "the disabled Back did nothing";
    click("askDeleteSounds");
    EXPECT_FALSE(shown(menu->sounds.confirmDeleteSound)) << "no question whose answer is refused";

    frames(80); // the rebuild
    for (const char* op : {"exitSub", "addOne", "askDeleteSounds"}) {
        ASSERT_NE(control(op), nullptr) << op;
        EXPECT_TRUE(control(op)->enabled) << op;
    }
    click("exitSub");
    EXPECT_TRUE(shown(menu->categoryUI)) << "Back works again";
}

TEST_F(GuardedControls, TheChoiceOfCategoryIsBusyWhileTheSetUpPageComes) {
    // Setting the state alone does not open the page; updateUI() applies it.
    Globals::menuState = Globals::menuTab::chooseCat;
    menu->updateUI();
    frames(30);
    ASSERT_NE(control("chooseSub"), nullptr);
    EXPECT_TRUE(control("chooseSub")->enabled);
    click("chooseSub");
    frames(1);
    // The old page must still be up here, or the disabled controls below would not be the ones a
    // player could press.
    ASSERT_TRUE(shown(menu->chooseCatUI));
    for (const char* op : {"chooseSub", "chooseAll", "setMenu"}) {
        ASSERT_NE(control(op), nullptr) << op;
        EXPECT_FALSE(control(op)->enabled) << op;
    }
    frames(80);
    EXPECT_TRUE(shown(menu->GameSetupUI));
    ASSERT_NE(control("setMenu"), nullptr);
    EXPECT_TRUE(control("setMenu")->enabled);
}

} // namespace

namespace {

TEST_F(GuardedControls, ASoundsPlayButtonIsDisabledWhileItsSlotRecords) {
    menu->sounds.editCatagory(menu->subsec.front());
    frames(80);
    click("addOne");
    frames(30);
    ASSERT_TRUE(shown(menu->sounds.changesUI));
    ASSERT_NE(control("playCat"), nullptr);
    EXPECT_TRUE(control("playCat")->enabled);
    mic->feed(std::vector<float>(44100, 0.3f));
    // The same control starts and stops the recording, as the two checks of isRecording show.
    click("recordCat");
    frames(1);
    ASSERT_TRUE(Globals::isRecording);
    EXPECT_FALSE(control("playCat")->enabled) << "it would play nothing while recording";
    click("recordCat");
    frames(1);
    ASSERT_FALSE(Globals::isRecording);
    EXPECT_TRUE(control("playCat")->enabled);
}

} // namespace

namespace {

using State = Globals::State;

// A turn's done control can act once the player whose turn it is has recorded, as the round
// the window is handed knows it.
class TurnControls : public RoundFixture {};

TEST_F(TurnControls, DoneActsOnceTheCurrentPlayerHasRecorded) {
    // canAct() is given only the button, so it learns whose turn it is, and what was recorded,
    // from the round handed over here.
    platform::showRound(&loop());
    addPlayers({"Ann", "Bob"});
    makeQuiz({testsound::siren(1.0)});
    startRound();
    ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
    auto* done = engine::ui::findButton(scene(), "TransitionPlayer");
    ASSERT_NE(done, nullptr);
    EXPECT_FALSE(platform::SceneRenderer::canAct(*done)) << "nothing recorded yet";

    listen();
    mic->feed(testsound::siren(0.5));
    ASSERT_TRUE(press("record"));
    EXPECT_FALSE(platform::SceneRenderer::canAct(*done)) << "still recording";
    // Waits past the end of the 0.5 s siren, so the take holds all of it before the second press
    // stops it.
    advanceWatching(0.7);
    ASSERT_TRUE(press("record"));
    EXPECT_TRUE(platform::SceneRenderer::canAct(*done));

    // The next player's turn waits for that player's own take.
    ASSERT_TRUE(press("TransitionPlayer"));
    // The state alone could still be the first player's PlayerInput, so the index is checked as
    // well.
    ASSERT_TRUE(runUntil(
        [&] { return Globals::currentState == State::PlayerInput && loop().playerIndex == 1; }));
    EXPECT_FALSE(platform::SceneRenderer::canAct(*done));
}

} // namespace
