/*
 * Turns names, indexes and colours into the look of the game. Layout code asks buttonLook for a
 * button's role and icon, then stores them on the object through give, as a Styled component that
 * the renderer reads. The colour helpers build on each other: inkOn compares two contrast ratios,
 * contrast needs two luminances, and luminance linearises each channel first. The tables are
 * constant and no function keeps state between calls; only give changes anything, namely the
 * object passed to it.
 */
#include "scene/Style.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Object.h"

namespace style {

namespace {

// Saturated enough to read as large text on the cream canvas and to carry white text at
// heading size.
constexpr std::array<engine::Color, 9> kPlayers = {{
    {0.863f, 0.176f, 0.243f, 1}, // red
    {0.114f, 0.443f, 0.800f, 1}, // blue
    {0.110f, 0.545f, 0.235f, 1}, // green
    {0.557f, 0.267f, 0.678f, 1}, // purple
    {0.765f, 0.392f, 0.0f, 1},   // orange
    {0.827f, 0.169f, 0.447f, 1}, // pink
    {0.0f, 0.490f, 0.506f, 1},   // teal
    {0.427f, 0.298f, 0.255f, 1}, // brown
    {0.267f, 0.298f, 0.710f, 1}, // indigo
}};

// Undoes the sRGB curve for one channel in the range 0 to 1, so 0.5 becomes about 0.214. Negative
// values take the linear branch and never reach pow.
float channel(float v) {
    return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

} // namespace

// Indexes past the table wrap, so 9 gives red again, like 0. The negative test must come before
// the cast: -1 as an unsigned number would wrap to some player's colour instead of ink.
engine::Color playerColour(int index) {
    if (index < 0) return kPalette.ink;
    return kPlayers[static_cast<std::size_t>(index) % kPlayers.size()];
}

// Names are compared whole and case-sensitively, so "play" and "Play" are different keys. An
// operation missing from the table gets ButtonLook's defaults, Secondary without an icon; a new or
// renamed operation therefore needs its entry here to keep its look.
ButtonLook buttonLook(const std::string& operation, const std::string& objectName) {
    struct Entry {
        const char* operation;
        Role role;
        Icon icon;
    };
    static const Entry kByOperation[] = {
        {"TransitionPlayer", Role::Primary, Icon::Check},
        {"changeState", Role::Primary, Icon::ArrowRight},
        {"validateNumOfPlayers", Role::Primary, Icon::ArrowRight},
        {"SetNameScreen", Role::Primary, Icon::ArrowRight},
        {"StartGame", Role::Primary, Icon::Play},
        {"StartGameChoosenQuestions", Role::Primary, Icon::Play},
        {"RedoQuiz", Role::Primary, Icon::Redo},
        {"PlayAgain", Role::Secondary, Icon::Users},
        {"backToHomeCat", Role::Secondary, Icon::Home},
        {"playSound", Role::Secondary, Icon::Sound},
        {"playSoundScoreScreen", Role::Secondary, Icon::Sound},
        {"confirmExitToHome", Role::IconButton, Icon::Back},
        {"backToHome", Role::Danger, Icon::Close},
        {"confirmNoExitToHome", Role::Primary, Icon::Check},
        {"turnOffTutorial", Role::Primary, Icon::Check},
        {"record", Role::Record, Icon::Record},
        {"recordCat", Role::Record, Icon::Record},
        {"play", Role::PlayRound, Icon::Play},
        {"playCat", Role::PlayRound, Icon::Play},
        {"showSpectrumData", Role::IconButton, Icon::Chart},
        {"disableSpectrumData", Role::Secondary, Icon::Close},
        {"addCat", Role::Secondary, Icon::Add},
        {"addOne", Role::Secondary, Icon::Add},
        {"mergeCategories", Role::Secondary, Icon::Merge},
        {"askDeleteCategories", Role::Danger, Icon::Delete},
        {"askDeleteSounds", Role::Danger, Icon::Delete},
        {"removeCategories", Role::Danger, Icon::Delete},
        {"remove", Role::Danger, Icon::Delete},
        {"confirmNoDelete", Role::Secondary, Icon::None},
        {"editPage", Role::IconButton, Icon::Edit},
        {"callEdit", Role::IconButton, Icon::Edit},
        {"chooseSub", Role::Primary, Icon::Play},
        {"chooseAll", Role::Primary, Icon::Random},
        {"ChooseQuestions", Role::Secondary, Icon::List},
        {"chooseRandomSounds", Role::Primary, Icon::Random},
        {"enablePopDelayed", Role::Secondary, Icon::Edit},
        {"stopSoundIfPlaying", Role::Secondary, Icon::Stop},
        {"turnOff", Role::Secondary, Icon::Close},
        {"exitCat", Role::IconButton, Icon::Back},
        {"exitSub", Role::IconButton, Icon::Back},
        {"exitSettings", Role::IconButton, Icon::Back},
        {"confirmSettings", Role::Primary, Icon::Check},
        {"saveAccuracySettings", Role::Primary, Icon::Check},
        {"confirmRestoreToDefalts", Role::Secondary, Icon::Add},
        {"restoreDefaultSounds", Role::Primary, Icon::Add},
        {"saveAndCloseEditablePopUp", Role::Primary, Icon::Check},
        {"saveCatName", Role::Primary, Icon::Check},
        {"closeEditablePopUp", Role::Danger, Icon::Close},
    };
    // The menu's tab buttons all call setMenu: the object's name says which one it is.
    static const Entry kTabs[] = {
        {"Play", Role::Primary, Icon::Play},
        {"Categories", Role::Secondary, Icon::Folder},
        {"Settings", Role::Secondary, Icon::Settings},
        {"HowToPlay", Role::Secondary, Icon::Help},
        {"Tips", Role::Secondary, Icon::Tip},
        {"About", Role::Secondary, Icon::Info},
        {"Credits", Role::Secondary, Icon::Heart},
        {"Back", Role::IconButton, Icon::Back},
    };
    // Tabs are settled here and never fall through, so a setMenu entry in kByOperation would have
    // no effect. In kTabs the operation field holds an object name.
    if (operation == "setMenu") {
        for (const Entry& e : kTabs)
            if (objectName == e.operation) return {e.role, e.icon};
        return {};
    }
    for (const Entry& e : kByOperation)
        if (operation == e.operation) return {e.role, e.icon};
    return {};
}

// Reuses an existing Styled, so prefix, player and celebrate survive a second call. Role and icon
// are both overwritten: leaving out the icon resets it to None.
Styled& give(engine::GameObject& o, Role role, Icon icon) {
    auto* s = o.getComponent<Styled>();
    if (!s) s = &o.addComponent<Styled>();
    s->role = role;
    s->icon = icon;
    return *s;
}

// The weights add up to 1, so black gives 0 and white 1. Alpha is ignored; flatten a translucent
// colour with over first.
float luminance(const engine::Color& c) {
    return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
}

// The order of the arguments does not matter. The 0.05 keeps the divisor above zero, and the ratio
// runs from 1 for equal colours to 1.05 / 0.05 = 21 for white on black.
float contrast(const engine::Color& a, const engine::Color& b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The result is opaque whatever below.a holds. White at alpha 0.5 over kPalette.canvas gives {1,
// 0.9845, 0.9625, 1}.
engine::Color over(const engine::Color& top, const engine::Color& below) {
    const float a = std::clamp(top.a, 0.f, 1.f);
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a),
            top.b * a + below.b * (1 - a), 1};
}

// A tie goes to ink. On kPalette.header white reaches about 7.3 against 2.3 for ink, so white is
// returned.
engine::Color inkOn(const engine::Color& background) {
    const engine::Color white{1, 1, 1, 1};
    return contrast(kPalette.ink, background) >= contrast(white, background) ? kPalette.ink : white;
}

// The limit is inclusive: kType.body at 24 needs only 3, while kType.label at 22 needs 4.5.
float neededContrast(float fontSize) {
    return fontSize >= 24 ? 3.f : 4.5f;
}

} // namespace style
