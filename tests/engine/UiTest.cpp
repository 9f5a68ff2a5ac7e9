/*
 * Drives controls through the ui functions, as a player's input would, and checks what their
 * handlers receive and what the controls then hold. It also covers the parts that controls are
 * drawn and animated with: text limits, UTF-8 repair, textures, clips and particles. Each test
 * builds its own small tree of objects, since being shown, labels and paths all depend on parents
 * and children.
 */
#include "engine/Ui.h"
#include "engine/Utf8.h"
#include "support/EngineFixture.h"

using namespace engine;

using Ui = EngineFixture;

TEST_F(Ui, ControlsActOnlyWhenShownAndHandlerErrorsStayInside) {
    auto page = make("page");
    auto& b = make("start", page.get())->addComponent<Button>();
    int presses = 0;
    b.onClick = [&] {
        ++presses;
        throw std::runtime_error("handler failed");
    };
    b.operation = "StartGame";
    // The press counts as delivered although the handler throws: the exception is logged and does
    // not reach the caller.
    EXPECT_TRUE(ui::press(b));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(log.has(LogLevel::Exception, "handler failed"));

    // The parent is hidden and not the button, so press() must take the whole chain of parents
    // into account.
    page->setActive(false);
    EXPECT_FALSE(ui::press(b));
    page->setActive(true);
    b.interactable = false;
    EXPECT_FALSE(ui::press(b));
    EXPECT_EQ(presses, 1);
}

TEST_F(Ui, TextInputIsCutToItsLimitInCharactersNotBytes) {
    auto& f = make("name")->addComponent<InputField>();
    // Three characters of the name are four bytes, because the second takes two; a limit in bytes
    // would cut "J\xC3\xBCr" before its last letter.
    f.characterLimit = 3;
    std::string ended;
    f.onEndEdit = [&](const std::string& t) { ended = t; };
    ui::enterText(f, "J\xC3\xBCrgen"); // "Jürgen"
    EXPECT_EQ(f.text, "J\xC3\xBCr");
    EXPECT_EQ(ended, f.text);
    // A limit of 0 means no limit.
    EXPECT_EQ(ui::limitText("abc", 0), "abc");
}

TEST_F(Ui, TypedBytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    // Well-formed text passes unchanged, in the first row with characters of two, three and four
    // bytes. In these malformed rows each bad byte gives one replacement character, so the
    // overlong three-byte form gives three. A good byte after a bad one is kept, as the bracket
    // is.
    struct Case {
        std::string typed, kept;
    } cases[] = {
        {"J\xC3\xBCrgen \xE6\x97\xA5\xF0\x9F\x90\xA6",
         "J\xC3\xBCrgen \xE6\x97\xA5\xF0\x9F\x90\xA6"},
        {"\xFF", r},
        {"a\xC3", "a" + r},                  // cut off at the end
        {"\xC3(", r + "("},                  // lead byte without its continuation
        {"\x80\xBF", r + r},                 // stray continuations
        {"\xC0\xAF", r + r},                 // overlong '/'
        {"\xE0\x80\xAF", r + r + r},         // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},         // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r}, // past U+10FFFF
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validUtf8(c.typed), c.kept) << c.typed;

    auto& f = make("name")->addComponent<InputField>();
    f.characterLimit = 2;
    std::string ended;
    f.onEndEdit = [&](const std::string& t) { ended = t; };
    // Replacement comes before the cut: the two bad bytes become two characters, which already
    // fill the limit, so "xyz" is dropped. The result is six bytes long.
    ui::enterText(f, "\xFF\xFFxyz");
    EXPECT_EQ(f.text, r + r);
    EXPECT_EQ(ended, f.text);
}

TEST_F(Ui, SelectorStepsWrapAndRedrawItsLabel) {
    auto o = make("accuracySelector");
    auto& label = make("label", o.get())->addComponent<Text>();
    auto& s = o->addComponent<HorizontalSelector>();
    s.items = {{"Basic"}, {"Standard"}, {"Detailed"}};
    std::vector<int> changes;
    s.onValueChanged = [&](int i) { changes.push_back(i); };
    s.index = 1;
    // The index was set directly, which reports no change, so the label is redrawn by hand here.
    s.updateUI();
    EXPECT_EQ(label.text, "Standard");
    // From 1 the steps go to 2 and then wrap to 0; stepping back wraps to 2. Index 99 is clamped
    // to 2, where the selector already stands, so the reported changes are 2, 0, 2.
    ui::selectNext(s);
    ui::selectNext(s);
    EXPECT_EQ(s.index, 0);
    EXPECT_EQ(label.text, "Basic");
    ui::selectPrevious(s);
    ui::selectIndex(s, 99); // clamped; no change reported
    EXPECT_EQ(changes, (std::vector<int>{2, 0, 2}));
    // Without the loop a step past the last item leaves the index where it is.
    s.loop = false;
    ui::selectNext(s);
    EXPECT_EQ(s.index, 2);
}

TEST_F(Ui, TextureRowsCountFromTheBottom) {
    auto t = Texture2D::create(2, 3);
    t->setPixel(1, 0, {1, 0, 0, 1});
    t->setPixel(5, 5, {1, 1, 1, 1}); // outside: ignored
    EXPECT_EQ(t->getPixel(1, 0), (Color{1, 0, 0, 1}));
    // Four bytes to a pixel and two pixels to a row put pixel (1, 0) at bytes 4 to 7: byte 4 is
    // its red and byte 7 its alpha.
    const auto& px = t->pixels();
    EXPECT_EQ(px[4], 255) << "bottom row comes first in memory";
    EXPECT_EQ(px[7], 255);
    auto before = t->version();
    t->apply();
    EXPECT_GT(t->version(), before);
    EXPECT_THROW(Texture2D::create(0, 4), std::invalid_argument);

    // Made from given pixels: the same layout, and the count must fit the sizes.
    auto copy = Texture2D::create(2, 3, px);
    EXPECT_EQ(copy->getPixel(1, 0), (Color{1, 0, 0, 1}));
    // A pixel that was never set reads as transparent black.
    EXPECT_EQ(copy->getPixel(0, 0), (Color{0, 0, 0, 0}));
    // 3 * 2 pixels of four bytes need 24 values, so 20 are refused.
    EXPECT_THROW(Texture2D::create(3, 2, std::vector<std::uint8_t>(20)), std::invalid_argument);
}

TEST_F(Ui, AnimationRemembersEveryRequestAndPlaysKnownClips) {
    auto o = make("button");
    auto& a = o->addComponent<Animation>();
    // The clip lasts 0.2 s and scales from full size to nothing.
    a.addClip({"ShrinkButton", 0.2f, {{0, {1, 1, 1}}, {0.2f, {0, 0, 0}}}, {}, {}});
    EXPECT_TRUE(a.hasClip("ShrinkButton"));
    EXPECT_FALSE(a.hasClip("RattleShrink"));
    EXPECT_TRUE(a.play("ShrinkButton"));
    EXPECT_FALSE(a.play("RattleShrink"));
    // The unknown clip is remembered as a request although play() returned false, and the clip
    // already playing stays the current one.
    EXPECT_EQ(a.played(), (std::vector<std::string>{"ShrinkButton", "RattleShrink"}));
    EXPECT_EQ(a.currentClip(), "ShrinkButton");
    advance(0.3);
    EXPECT_FALSE(a.isPlaying());
    // After its end the clip leaves the object at its last key.
    EXPECT_EQ(o->scale, (Vec3{0, 0, 0}));

    auto& p = o->addComponent<ParticleSystem>();
    p.duration = 0.5f;
    p.play();
    advance(0.6);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_EQ(p.timesPlayed(), 1);
}

TEST_F(Ui, FinderListsShownControlsByOperationWithTheirTexts) {
    auto menu = make("menu");
    auto tile = make("tile", menu.get());
    auto& t = tile->addComponent<Toggle>();
    t.operation = "toggle";
    make("title", tile.get())->addComponent<Text>().text = "Animals";
    auto hidden = make("hidden", menu.get());
    // The same operation as the visible button, so that findButton() must pass over it to return
    // the other one.
    hidden->addComponent<Button>().operation = "StartGame";
    hidden->setActive(false);
    auto& shown = make("go", menu.get())->addComponent<Button>();
    shown.operation = "StartGame";
    make("field", menu.get())->addComponent<InputField>().fieldName = "playerName";

    auto all = ui::findControls(scene());
    // The toggle, the visible button and the field; the hidden button is left out, and the title
    // counts as a text of its toggle.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "toggle");
    EXPECT_EQ(all[0].texts, (std::vector<std::string>{"Animals"}));
    EXPECT_EQ(all[1].path, "menu/go");
    EXPECT_EQ(ui::findButton(scene(), "StartGame"), &shown);
    EXPECT_NE(ui::findInput(scene(), "playerName"), nullptr);
    EXPECT_EQ(ui::findSelector(scene(), "accuracySelector"), nullptr);

    bool changed = false;
    t.onValueChanged = [&](bool on) { changed = on; };
    // Setting the toggle from code calls its handler just as a player's change would.
    EXPECT_TRUE(ui::setToggle(t, true));
    EXPECT_TRUE(changed);
}
