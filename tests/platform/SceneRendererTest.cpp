// The renderer driven without a window: ImGui is fed the pointer and keys directly, one frame
// at a time, and draws into lists that nobody shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <imgui.h>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/HeadlessImGui.h"
#include "platform/imgui/SceneRenderer.h"
#include "state/Globals.h"

using engine::GameObject;
using platform::SceneRenderer;

namespace {

// Owns the ImGui context for one test and steps the engine and the renderer together. The
// destructor destroys the context, so the tests touch ImGui::GetIO() only while a Harness exists.
class Harness {
  public:
    Harness() { startHeadlessImGui(540, 960); }
    ~Harness() { ImGui::DestroyContext(); }

    // Takes effect on the next frame(), which fits the layout to DisplaySize anew each time.
    void setWindow(float w, float h) { ImGui::GetIO().DisplaySize = ImVec2(w, h); }

    // One frame of the game and of the window.
    void frame(engine::Engine& eng) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.f / 60;
        // The engine steps first, so the renderer draws the scene as this step leaves it.
        eng.frame(1.f / 60);
        ImGui::NewFrame();
        platform::RenderContext ctx;
        ctx.layout = platform::PortraitLayout::fit(io.DisplaySize.x, io.DisplaySize.y);
        // Read between NewFrame() and Render(), because the font size belongs to the frame in
        // progress.
        ctx.fontPixels = ImGui::GetFontSize();
        ctx.microphoneAvailable = microphone;
        ctx.listTexts = true;
        renderer.draw(eng.scene(), ctx, io.DeltaTime);
        ImGui::Render();
    }
    // Pointer over the spot, pressed on the next frame, released on the third.
    void click(engine::Engine& eng, float x, float y) {
        // ImGui finds what is hovered from the pointer and the windows it already knows, so the
        // spot gets a frame of its own before the button goes down. Press and release get a frame
        // each, since a change made and undone between two frames would go unseen. The pointer
        // stays at the spot afterwards.
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        frame(eng);
        io.MouseDown[0] = true;
        frame(eng);
        io.MouseDown[0] = false;
        frame(eng);
    }
    // Returns the first listed control with this name, or null. In these tests the name is a
    // button's `operation` or the selector's `fieldName`, not the name of its GameObject. The
    // pointer leads into the renderer's own list, so look the control up again after running more
    // frames.
    const platform::ShownControl* control(const std::string& name) const {
        for (auto& c : renderer.controls())
            if (c.name == name) return &c;
        return nullptr;
    }

    SceneRenderer renderer;
    bool microphone = true;
};

// Position is the top left corner relative to the parent, with y growing downwards: "Ok" at (20,
// 200) in a dialog at (40, 300) starts at (60, 500) on the canvas. The reference outlives the
// local handle, so callers rely on the object being held elsewhere.
GameObject& add(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
    auto o = GameObject::create(name, parent);
    o->position = {x, y, 0};
    o->size = {w, h};
    return *o;
}

// A menu page with one control of each kind and a closed dialog, plus counters that record what
// the callbacks heard. The callbacks capture `this`, so a Page must stay where it was built.
struct Page {
    // Declared first so that the engine exists before the constructor creates any object and is
    // destroyed after the other members.
    engine::Engine eng{engine::Engine::Options{false, true}};
    int starts = 0, confirms = 0;
    GameObject* page = nullptr;
    GameObject* dialog = nullptr;
    engine::Button* start = nullptr;
    engine::Toggle* toggle = nullptr;
    engine::InputField* name = nullptr;
    engine::HorizontalSelector* selector = nullptr;
    std::vector<std::string> ended;

    Page() {
        page = &add(nullptr, "mainMenuUI", 0, 0, 540, 960);
        page->addComponent<engine::Image>().color = {0.9f, 0.9f, 1, 1};
        auto& b = add(page, "StartButton", 20, 100, 200, 60);
        b.addComponent<engine::Image>();
        b.addComponent<engine::Text>().text = "Start";
        b.addComponent<engine::Animation>();
        start = &b.addComponent<engine::Button>();
        start->operation = "StartGame";
        start->onClick = [this] { ++starts; };
        toggle = &add(page, "Animals", 20, 200, 300, 50).addComponent<engine::Toggle>();
        toggle->operation = "toggle";
        name = &add(page, "NameInput", 20, 300, 400, 50).addComponent<engine::InputField>();
        name->fieldName = "playerName";
        name->characterLimit = 15;
        name->onEndEdit = [this](const std::string& s) { ended.push_back(s); };
        auto& sel = add(page, "Accuracy", 20, 400, 500, 60);
        sel.addComponent<engine::Text>();
        selector = &sel.addComponent<engine::HorizontalSelector>();
        selector->fieldName = "accuracySelector";
        selector->items = {{"Basic"}, {"Standard"}, {"Detailed"}};
        // Without looping the index has two ends, 0 and 2 for these three items.
        selector->loop = false;
        dialog = &add(page, "settingAffirmation", 40, 300, 460, 300);
        // This flag is what makes the panel hold back the page's clicks; its name plays no part.
        dialog->modal = true;
        dialog->addComponent<engine::Image>();
        auto& ok = add(dialog, "Ok", 20, 200, 200, 70).addComponent<engine::Button>();
        ok.operation = "saveAccuracySettings";
        ok.onClick = [this] { ++confirms; };
        // The dialog starts closed; tests that need it open call setActive(true) and draw a frame
        // before they click.
        dialog->setActive(false);
        eng.frame(1.f / 60);
    }
};

} // namespace

// The harness window is as large as the page, 540 x 960, so one canvas unit is one pixel and the
// listed box equals the numbers given to add(). That is why the other tests at this size can click
// at canvas coordinates.
TEST(SceneRenderer, ClicksPressTheControlUnderThePointerAndItsBoxFollowsTheWindow) {
    Page p;
    Harness h;
    h.frame(p.eng);
    const auto* start = h.control("StartGame");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->kind, "button");
    EXPECT_EQ(start->label, "Start");
    EXPECT_EQ(start->path, "mainMenuUI/StartButton");
    EXPECT_FLOAT_EQ(start->x, 20);
    EXPECT_FLOAT_EQ(start->y, 100);
    EXPECT_FLOAT_EQ(start->width, 200);
    EXPECT_FLOAT_EQ(start->height, 60);

    // The button covers x 20 to 220 and y 100 to 160, so (30, 110) is inside it and x = 300 in the
    // next click is past its right edge.
    h.click(p.eng, 30, 110);
    EXPECT_EQ(p.starts, 1);
    h.click(p.eng, 300, 110); // beside it
    EXPECT_EQ(p.starts, 1);

    // Twice the window: twice the box, same control.
    h.setWindow(1080, 1920);
    h.frame(p.eng);
    start = h.control("StartGame");
    ASSERT_NE(start, nullptr);
    EXPECT_FLOAT_EQ(start->x, 40);
    EXPECT_FLOAT_EQ(start->width, 400);
    // The doubled box covers x 40 to 440 and y 200 to 320. This point lies outside the old box, so
    // the press counts only if hit testing uses the new scale.
    h.click(p.eng, 400, 300);
    EXPECT_EQ(p.starts, 2);
}

// Input is checked on both sides: what the control shows on the component, and when the game is
// told of it. The steps build on each other, since the selector must be back at 0 before the last
// part moves it again.
TEST(SceneRenderer, TogglesSelectorsAndTextInputsTakeInput) {
    Page p;
    Harness h;
    h.frame(p.eng);
    // The toggle covers x 20 to 320 and y 200 to 250. Each click flips it once although the click
    // spans three frames.
    h.click(p.eng, 100, 225);
    EXPECT_TRUE(p.toggle->isOn);
    h.click(p.eng, 100, 225);
    EXPECT_FALSE(p.toggle->isOn);

    // A segmented control: a tap on a segment chooses its item.
    const int last = static_cast<int>(p.selector->items.size()) - 1;
    h.click(p.eng, 500, 430); // the rightmost segment
    EXPECT_EQ(p.selector->index, last);
    h.click(p.eng, 30, 430); // the leftmost
    EXPECT_EQ(p.selector->index, 0);
    h.click(p.eng, 30, 430); // again: it stays
    EXPECT_EQ(p.selector->index, 0);

    // Typing: the field keeps to its 15 characters and the game hears of it when the field
    // is left.
    h.click(p.eng, 200, 325);
    for (char c : std::string("Bartholomew the Great"))
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    h.frame(p.eng);
    EXPECT_EQ(p.name->text, "") << "nothing reaches the game while typing";
    // Nothing on the page reaches y = 900, so this click does no more than take the focus away.
    // The 21 typed characters have been cut to the first 15, which end after "the".
    h.click(p.eng, 300, 900); // elsewhere
    EXPECT_EQ(p.name->text, "Bartholomew the");
    ASSERT_EQ(p.ended.size(), 1u);
    EXPECT_EQ(p.ended[0], "Bartholomew the");

    // Straight from typing to a control: one tap ends the typing and presses the control.
    p.name->text.clear();
    h.frame(p.eng);
    h.click(p.eng, 200, 325);
    for (char c : std::string("Ann"))
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
    h.frame(p.eng);
    // The index is 0 at this point, so reaching the last item proves that the tap which ended the
    // typing was also taken by the selector.
    h.click(p.eng, 500, 430); // the selector's last segment, drawn after the field
    EXPECT_EQ(p.selector->index, last) << "the tap went to the selector";
    EXPECT_EQ(p.name->text, "Ann");
    EXPECT_EQ(p.ended, (std::vector<std::string>{"Bartholomew the", "Ann"})) << "heard once";
}

// Covers what may and may not hold back a click: an open modal panel does, while a running
// animation, a closed dialog or a button with a dialog-like name does not.
TEST(SceneRenderer, ADialogTakesThePagesClicksButAnAnimationNeverDoes) {
    Page p;
    Harness h;
    p.dialog->setActive(true);
    h.frame(p.eng);
    h.click(p.eng, 30, 110); // the page's button, outside the dialog
    EXPECT_EQ(p.starts, 0) << "the dimmed page takes no clicks";
    // The button sits at (60, 500) on the canvas, 200 x 70, so (100, 530) is inside it.
    h.click(p.eng, 100, 530); // the dialog's own button
    EXPECT_EQ(p.confirms, 1);

    p.dialog->setActive(false);
    h.frame(p.eng);
    p.start->gameObject().getComponent<engine::Animation>()->play("ShrinkButton");
    // One frame passes with the animation started, so the click meets a button that is already
    // animating.
    h.frame(p.eng);
    h.click(p.eng, 30, 110);
    EXPECT_EQ(p.starts, 1) << "a shrinking look still takes its click";

    // A button whose name speaks of confirming opens a dialog; it is none itself (only a
    // panel marked modal is), and the controls drawn before it still take their clicks.
    auto& leave = add(p.page, "confirmExitToHome", 20, 800, 200, 60).addComponent<engine::Button>();
    leave.operation = "confirmExitToHome";
    h.frame(p.eng);
    // The new button lies at y 800 to 860, far from this click on StartGame; only a wrongly
    // assumed modal state could stop the press.
    h.click(p.eng, 30, 110);
    EXPECT_EQ(p.starts, 2);

    // Hidden controls are neither listed nor pressed.
    p.start->gameObject().setActive(false);
    // The same spot pressed the button a moment ago, so an unchanged count is due to the hidden
    // object alone.
    h.click(p.eng, 30, 110);
    EXPECT_EQ(p.starts, 2);
    EXPECT_EQ(h.control("StartGame"), nullptr);
}

// The panel shows y 100 to 400 and the tiles are 100 units apart and 90 high. Tiles 0 to 2 fit at
// first; tile 9 ends 990 units below the panel's top, so the list has to scroll.
TEST(SceneRenderer, AListLongerThanItsPanelScrollsAndHidesWhatIsOutside) {
    engine::Engine eng{engine::Engine::Options{false, true}};
    auto& page = add(nullptr, "categoryUI", 0, 0, 540, 960);
    auto& list = add(&page, "List", 20, 100, 500, 300);
    std::vector<int> pressed;
    for (int i = 0; i < 10; ++i) {
        auto& tile = add(&list, "Tile" + std::to_string(i), 0, i * 100.f, 500, 90);
        tile.addComponent<engine::Text>().text = "Category " + std::to_string(i);
        auto& b = tile.addComponent<engine::Button>();
        b.operation = "chooseSub";
        // `i` is captured by value so that each tile reports its own number, while `pressed` is
        // shared by reference.
        b.onClick = [&pressed, i] { pressed.push_back(i); };
    }
    eng.frame(1.f / 60);
    Harness h;
    h.frame(eng);
    // All ten tiles share the operation "chooseSub", so a lookup by name would find the first one
    // listed; the label tells them apart.
    auto tileAt = [&](int i) -> const platform::ShownControl* {
        for (auto& c : h.renderer.controls())
            if (c.label == "Category " + std::to_string(i)) return &c;
        return nullptr;
    };
    ASSERT_NE(tileAt(0), nullptr);
    EXPECT_EQ(tileAt(5), nullptr) << "below the panel: not shown, not clickable";
    // Tile 3 would cover y 400 to 490, so this point hits it unless the panel clips input as well
    // as drawing.
    h.click(eng, 200, 450); // under the panel, where tile 3 would be without the clip
    EXPECT_TRUE(pressed.empty());

    ImGuiIO& io = ImGui::GetIO();
    // The pointer has to be over the panel for the wheel to reach it.
    io.MousePos = ImVec2(200, 200);
    io.MouseWheel = -5; // five notches down: 300 units, the panel's whole overflow is 700
    h.frame(eng);
    // Set back to zero so that the following frame scrolls no further and the offset rests at 300.
    io.MouseWheel = 0;
    h.frame(eng);
    ASSERT_NE(tileAt(5), nullptr);
    EXPECT_FLOAT_EQ(tileAt(5)->y, 100 + 500 - 300);
    EXPECT_EQ(tileAt(0), nullptr) << "scrolled out at the top";
    // Tile 5 now covers y 300 to 390 and the click lands at 320. The argument is read before
    // click() runs its frames.
    h.click(eng, 200, tileAt(5)->y + 20);
    EXPECT_EQ(pressed, std::vector<int>{5});
}

// None of the objects gets a position or size, so the renderer has to lay them out itself. The
// test checks order, spacing and size by bounds rather than exact pixels.
TEST(SceneRenderer, ElementsWithoutAPlaceAreStackedAndKeepTheirLabels) {
    engine::Engine eng{engine::Engine::Options{false, true}};
    // As a screen built without positions: every object at the engine's default place.
    auto game = GameObject::create("gameUI");
    auto title = GameObject::create("Title", game.get());
    title->addComponent<engine::Text>().text = "Ann's turn";
    // Sound holders shrunk to nothing: neither shown nor given room.
    auto holder = GameObject::create("SoundHolder", game.get());
    // A scale of zero in x and y hides the holder together with the two buttons under it.
    holder->scale = {0, 0, 1};
    for (const char* op : {"heldA", "heldB"})
        GameObject::create(op, holder.get())->addComponent<engine::Button>().operation = op;
    auto slots = GameObject::create("Slots", game.get());
    std::vector<std::string> pressed;
    for (const char* op : {"record", "play", "TransitionPlayer"}) {
        auto b = GameObject::create(std::string(op) + "Button", slots.get());
        auto& button = b->addComponent<engine::Button>();
        button.operation = op;
        button.onClick = [&pressed, op] { pressed.push_back(op); };
        // The button has no Text of its own; the renderer has to take the label from this child.
        GameObject::create("Caption", b.get())->addComponent<engine::Text>().text =
            std::string("Caption of ") + op;
    }
    auto decoration = GameObject::create("Glow", slots.get()); // a bare image takes no room
    decoration->addComponent<engine::Image>();
    eng.frame(1.f / 60);
    Harness h;
    h.frame(eng);

    // Pointers from one lookup can be compared with the next here because no frame runs inside the
    // loop.
    const platform::ShownControl* previous = nullptr;
    for (const char* op : {"record", "play", "TransitionPlayer"}) {
        const auto* c = h.control(op);
        ASSERT_NE(c, nullptr) << op;
        EXPECT_EQ(c->label, std::string("Caption of ") + op) << "the label is its child's";
        EXPECT_GE(c->height, 40) << "finger-sized";
        EXPECT_GT(c->width, 400) << "full width";
        if (previous) {
            EXPECT_GE(c->y, previous->y + previous->height) << op << " overlaps the one above";
        }
        previous = c;
    }
    EXPECT_GT(h.control("record")->y, 20) << "below the title";
    EXPECT_LT(h.control("record")->y, 150) << "right below it: the shrunk holder takes no room";
    EXPECT_EQ(h.control("heldA"), nullptr);
    const auto* play = h.control("play");
    // Pressing the middle of the second row and hearing exactly one "play" shows that the stacked
    // boxes take clicks where they are listed.
    h.click(eng, play->x + play->width / 2, play->y + play->height / 2);
    EXPECT_EQ(pressed, std::vector<std::string>{"play"});
}

// The notice is looked for in the list of drawn texts, which frame() asks for through `listTexts`.
TEST(SceneRenderer, ARecordButtonWithoutAMicrophoneSaysSo) {
    engine::Engine eng{engine::Engine::Options{false, true}};
    auto& page = add(nullptr, "gameLoopUI", 0, 0, 540, 960);
    auto& record = add(&page, "Record", 60, 700, 420, 64).addComponent<engine::Button>();
    record.operation = "record";
    add(&page, "Title", 0, 0, 540, 60).addComponent<engine::Text>().text = "Ann";
    eng.frame(1.f / 60);
    Harness h;
    auto noticeShown = [&] {
        const auto& t = h.renderer.texts();
        return std::find(t.begin(), t.end(), "No microphone found") != t.end();
    };
    h.frame(eng);
    EXPECT_FALSE(noticeShown());
    // Shows that the list does hold the page's texts, so the absent notice above is not just an
    // empty list.
    EXPECT_NE(std::find(h.renderer.texts().begin(), h.renderer.texts().end(), "Ann"),
              h.renderer.texts().end());
    h.microphone = false;
    h.frame(eng);
    EXPECT_TRUE(noticeShown());
    EXPECT_NE(h.control("record"), nullptr) << "the button stays: the recorder decides";
}

// A disabled control is still listed, unlike a hidden one, so the test looks at `enabled` and not
// at whether the control is there.
TEST(SceneRenderer, ATurnsRecordButtonIsFadedUntilTheDeviceIsHandedOver) {
    engine::Engine eng{engine::Engine::Options{false, true}};
    auto game = GameObject::create("gameUI");
    auto b = GameObject::create("recordButton", game.get());
    b->position = {170, 300, 0};
    b->size = {200, 200};
    b->addComponent<engine::Button>().operation = "record";
    eng.frame(1.f / 60);
    Harness h;
    // The flag is global and not part of the scene. Nothing on the button itself changes between
    // the two frames; its state follows the flag.
    Globals::globalMutexTransition = true; // the next player's card is leaving
    h.frame(eng);
    ASSERT_NE(h.control("record"), nullptr);
    EXPECT_FALSE(h.control("record")->enabled);
    // Cleared for the second half, and also so that tests run later in the same process don't
    // start with it set.
    Globals::globalMutexTransition = false;
    h.frame(eng);
    EXPECT_TRUE(h.control("record")->enabled);
}

// The button is far off to the left until its opening clip plays. The same point, the middle of
// its home box, is clicked before and after, so the two counts differ only by the entrance.
TEST(SceneRenderer, AButtonParkedForItsEntranceIsNeitherDrawnNorPressedUntilItComesHome) {
    engine::Engine eng{engine::Engine::Options{false, true}};
    auto game = GameObject::create("gameUI");
    game->size = {540, 960};
    auto& b = add(game.get(), "recordButton", 170, 300, 200, 200);
    int presses = 0;
    auto& button = b.addComponent<engine::Button>();
    button.operation = "record";
    button.onClick = [&] { ++presses; };
    auto& anim = b.addComponent<engine::Animation>();
    engine::AnimationClip opening;
    opening.name = "OpenRecording";
    anim.addClip(opening);
    // Copied before the next line moves the button away; taken afterwards, home would be the
    // parking place.
    anim.home = b.position;
    b.position = {-10000, 0, 0}; // parked by the round
    eng.frame(1.f / 60);
    Harness h;
    h.frame(eng);
    EXPECT_EQ(h.control("record"), nullptr);
    h.click(eng, 270, 400); // where it would sit
    EXPECT_EQ(presses, 0);
    // One frame after the start the button is already listed and can be pressed at home, x 170 to
    // 370 and y 300 to 500.
    anim.play("OpenRecording");
    h.frame(eng);
    ASSERT_NE(h.control("record"), nullptr);
    h.click(eng, 270, 400);
    EXPECT_EQ(presses, 1);
}

// Both messages ask for size 26 in a 420 x 100 box. The window has the canvas's size, so drawn
// sizes compare directly with the requested one.
TEST(SceneRenderer, ALongTextGetsSmallerToFitItsBoxAndAShortOneKeepsItsSize) {
    engine::Engine eng{engine::Engine::Options{false, true}};
    auto page = GameObject::create("mainMenuUI");
    page->size = {540, 960};
    page->addComponent<engine::Image>().color = {1, 1, 1, 1};
    const std::string path = "/home/someone/.local/share/a rather long folder name/Catalog";
    struct Case {
        std::string text;
        bool shrinks;
    } cases[] = {{"Cannot read " + path +
                      ": it is a folder. The file is left as it is, and "
                      "nothing is saved over it until a later start can read it.",
                  true},
                 {"Saved.", false}};
    for (const auto& c : cases) {
        // The two labels share a name and a place, which is why they are found by their text
        // further down.
        auto& label = add(page.get(), "Message", 40, 300, 420, 100);
        auto& t = label.addComponent<engine::Text>();
        t.text = c.text;
        t.fontSize = 26;
    }
    eng.frame(1.f / 60);
    Harness h;
    h.frame(eng);
    for (const auto& c : cases) {
        const auto& drawn = h.renderer.drawnTexts();
        const auto it = std::find_if(drawn.begin(), drawn.end(),
                                     [&](const auto& d) { return d.text == c.text; });
        ASSERT_NE(it, drawn.end()) << c.text;
        if (c.shrinks) {
            // Shrinking has a floor of 0.55 of the requested size, here 14.3, so that a long
            // message stays readable.
            EXPECT_LT(it->fontSize, 26.f);
            EXPECT_GE(it->fontSize, 26.f * 0.55f);
        } else {
            // Compared exactly: a text that fits must not be resized at all.
            EXPECT_EQ(it->fontSize, 26.f);
        }
    }
}

// On a phone a list follows the finger: a press that moves up scrolls it and presses nothing,
// a press that stays put presses what is under it.
TEST(SceneRenderer, AFingerDraggedOnAListScrollsItAndPressesNothing) {
    engine::Engine eng{engine::Engine::Options{false, true}};
    auto& page = add(nullptr, "categoryUI", 0, 0, 540, 960);
    auto& list = add(&page, "List", 20, 100, 500, 300);
    std::vector<int> pressed;
    for (int i = 0; i < 10; ++i) {
        auto& tile = add(&list, "Tile" + std::to_string(i), 0, i * 100.f, 500, 90);
        tile.addComponent<engine::Text>().text = "Category " + std::to_string(i);
        auto& b = tile.addComponent<engine::Button>();
        b.operation = "chooseSub";
        b.onClick = [&pressed, i] { pressed.push_back(i); };
    }
    eng.frame(1.f / 60);
    Harness h;
    h.frame(eng);
    ImGuiIO& io = ImGui::GetIO();
    // Tile 2 covers y 300 to 390. The pointer rests there for a frame before the press, as in
    // click().
    io.MousePos = ImVec2(200, 350); // on tile 2
    h.frame(eng);
    io.MouseDown[0] = true;
    h.frame(eng);
    // Twenty frames of 10 units each, from the press at 350 to 150, like a finger that moves
    // steadily and does not jump.
    for (float y = 340; y >= 150; y -= 10) { // 200 units up
        io.MousePos = ImVec2(200, y);
        h.frame(eng);
    }
    io.MouseDown[0] = false;
    h.frame(eng);
    h.frame(eng);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(pressed.empty()) << "the drag pressed tile " << pressed.front();
    const platform::ShownControl* four = nullptr;
    for (auto& c : h.renderer.controls())
        if (c.label == "Category 4") four = &c;
    ASSERT_NE(four, nullptr) << "the list did not scroll";
    EXPECT_NEAR(four->y, 100 + 400 - 200, 1);
    // Tile 4 starts at about 300 after the scroll and the click lands 20 below that. It also shows
    // that a plain tap still works after a drag.
    h.click(eng, 200, four->y + 20);
    EXPECT_EQ(pressed, std::vector<int>{4});
}

// A phone on its side: the portrait column at a finger's scale is taller than the screen. It
// scrolls as a whole, and a popup that opens comes into view.
// Drags a finger from (370, 290) up to (370, 100) on a 740 x 360 window.
void dragUp(Harness& h, engine::Engine& eng) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(370, 300);
    h.frame(eng);
    io.MouseDown[0] = true;
    h.frame(eng);
    for (float y = 290; y >= 100; y -= 10) {
        io.MousePos = ImVec2(370, y);
        h.frame(eng);
    }
    io.MouseDown[0] = false;
    h.frame(eng);
}

TEST(SceneRenderer, AColumnTallerThanTheScreenScrollsAndBringsAPopupIntoView) {
    Page p;
    // At 0.75 px a unit its foot, 920 units down, is at 690 px. That leaves more than 200 px below
    // the 360 px window, enough for the whole drag.
    auto& footer = add(p.page, "Footer", 20, 860, 500, 60); // the page reaches the canvas's foot
    footer.addComponent<engine::Image>();
    p.eng.frame(1.f / 60);
    Harness h;
    h.setWindow(740, 360); // CSS pixels at a ratio of 1
    h.frame(p.eng);
    const auto l = platform::PortraitLayout::fit(740, 360);
    // Guards the premise: without overflow the drag would have nothing to scroll.
    ASSERT_GT(l.overflow(), 0);
    EXPECT_EQ(h.control("saveAccuracySettings"), nullptr) << "the popup is closed";
    ASSERT_NE(h.control("accuracySelector"), nullptr);
    const float startY = h.control("accuracySelector")->y;
    // Kept to compare after the drag, because a finger that starts on a segment must not choose
    // it.
    const int index = p.selector->index;
    dragUp(h, p.eng);
    ASSERT_NE(h.control("accuracySelector"), nullptr);
    EXPECT_NEAR(h.control("accuracySelector")->y, startY - 200, 1) << "the column follows";
    EXPECT_EQ(p.selector->index, index) << "the drag began on the selector and chose in it";

    p.dialog->setActive(true);
    // Gives the column a few frames to move before the button's place is read.
    for (int i = 0; i < 3; ++i)
        h.frame(p.eng);
    const auto* yes = h.control("saveAccuracySettings");
    ASSERT_NE(yes, nullptr) << "the popup's button is out of view";
    EXPECT_FALSE(yes->clipped) << "the popup's button is cut by the screen's edge";
    EXPECT_GE(yes->y, 0);
    EXPECT_LE(yes->y + yes->height, 360);
}

// A page whose elements all show on the screen on its side does not scroll into the empty
// canvas below them.
TEST(SceneRenderer, AColumnScrollsNoFurtherThanWhatThePageShows) {
    Page p; // its lowest element ends at 460 units: 345 px at the phone's 0.75 px a unit
    Harness h;
    h.setWindow(740, 360);
    h.frame(p.eng);
    // The canvas itself is taller than the window, so only the page's own extent can keep the
    // column still.
    ASSERT_GT(platform::PortraitLayout::fit(740, 360).overflow(), 0);
    ASSERT_NE(h.control("accuracySelector"), nullptr);
    const float startY = h.control("accuracySelector")->y;
    dragUp(h, p.eng);
    ASSERT_NE(h.control("accuracySelector"), nullptr);
    EXPECT_NEAR(h.control("accuracySelector")->y, startY, 1) << "the column scrolled past its page";
}

// A popup open while the phone turns on its side comes into view on the shorter screen.
TEST(SceneRenderer, APopupOpenWhenThePhoneTurnsStaysInView) {
    Page p;
    Harness h;
    h.setWindow(390, 844);
    p.dialog->setActive(true);
    for (int i = 0; i < 3; ++i)
        h.frame(p.eng);
    ASSERT_NE(h.control("saveAccuracySettings"), nullptr);
    // On its side and unscrolled, the button at 500 to 570 units would lie at 375 to 427.5 px,
    // below the 360 px edge. It can pass the checks only if the column scrolls for a popup that
    // was already open.
    h.setWindow(740, 360);
    for (int i = 0; i < 3; ++i)
        h.frame(p.eng);
    const auto* yes = h.control("saveAccuracySettings");
    ASSERT_NE(yes, nullptr) << "the popup's button is out of view";
    EXPECT_FALSE(yes->clipped) << "the popup's button is cut by the screen's edge";
    EXPECT_GE(yes->y, 0);
    EXPECT_LE(yes->y + yes->height, 360);
}
