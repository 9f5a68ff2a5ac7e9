/*
 * Drives the game's window from outside: the controls, texts and recording state come from the
 * JSON map the game writes, and input goes back as pointer and keyboard actions through Desktop.
 * The map file is read afresh for each query, so the waits simply poll a query until it holds or
 * time runs out. Waiting builds on find(), press() on waiting, type() on press(), and the game
 * steps on all of them. The steps expect the page they start from to be on screen already. A step
 * that fails returns false, and the steps that word a message leave it in problem_.
 */
#include "GameDriver.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Parses without exceptions: a missing, empty or half-written file gives a discarded value, which
// the callers test before they look inside.
nlohmann::json readMap(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

} // namespace

// An unreadable map gives an empty list, the same as a page without controls, so a polling caller
// just tries again.
std::vector<GameDriver::Control> GameDriver::controls() const {
    const auto j = readMap(map_);
    std::vector<Control> out;
    if (j.is_discarded() || !j.contains("controls")) return out;
    // The values are in the order of Control's members, and a key missing from the map takes the
    // default given here. A key of another type would throw.
    for (const auto& c : j["controls"])
        out.push_back({c.value("kind", ""), c.value("name", ""), c.value("path", ""),
                       c.value("label", ""),
                       c.value("around", std::vector<std::vector<std::string>>{}),
                       c.value("x", 0.f), c.value("y", 0.f), c.value("width", 0.f),
                       c.value("height", 0.f), c.value("enabled", true)});
    return out;
}

std::vector<std::string> GameDriver::texts() const {
    const auto j = readMap(map_);
    if (j.is_discarded() || !j.contains("texts")) return {};
    return j["texts"].get<std::vector<std::string>>();
}

// A map that cannot be parsed counts as not capturing.
bool GameDriver::capturing() const {
    const auto j = readMap(map_);
    return !j.is_discarded() && j.value("capturing", false);
}

// Compares whole texts, not parts of them. With `shown` false it waits for the text to be absent,
// and returns at once if it already is.
bool GameDriver::waitForText(const std::string& text, bool shown,
                             std::chrono::milliseconds limit) const {
    // The leading :: picks the free function of Desktop.h, which the member waitFor would
    // otherwise hide.
    return ::waitFor(
        [&] {
            const auto all = texts();
            return (std::find(all.begin(), all.end(), text) != all.end()) == shown;
        },
        limit);
}

std::optional<GameDriver::Control> GameDriver::find(const std::string& name,
                                                    const std::string& text) const {
    const auto all = controls();
    // The level is the outer loop, so a text on the control itself beats one on a parent, whatever
    // the order in the map. If the first "toggle" has "Animals" on its parent and the second has
    // it on itself, the second is returned.
    for (std::size_t level = 0; level < 3; ++level)
        for (auto& c : all) {
            if (c.name != name) continue;
            // Without a text, the first control of that name is returned in the first round.
            if (text.empty()) return c;
            if (level < c.around.size() && std::find(c.around[level].begin(), c.around[level].end(),
                                                     text) != c.around[level].end())
                return c;
        }
    return std::nullopt;
}

std::optional<GameDriver::Control> GameDriver::waitFor(const std::string& name,
                                                       const std::string& label,
                                                       std::chrono::milliseconds limit) const {
    std::optional<Control> found;
    // A control below the fold of a long page shows once the page is scrolled: after a while
    // without it, the wheel turns a notch now and then.
    const auto start = std::chrono::steady_clock::now();
    // Starting at `start` lets the first notch come as soon as 3 s have passed, and later ones
    // more than 1 s apart. A limit under 3 s therefore never scrolls.
    auto lastScroll = start;
    ::waitFor(
        [&] {
            if ((found = find(name, label))) return true;
            const auto now = std::chrono::steady_clock::now();
            if (now - start > 3s && now - lastScroll > 1s) {
                desktop_.scrollDown();
                lastScroll = now;
            }
            return false;
        },
        limit);
    return found;
}

// Looks at the name alone: another control of the same name keeps it waiting, whatever its text.
bool GameDriver::waitGone(const std::string& name, std::chrono::milliseconds limit) const {
    return ::waitFor([&] { return !find(name).has_value(); }, limit);
}

bool GameDriver::press(const std::string& name, const std::string& label) {
    // Up to 20 s for the control to show; one found disabled gets up to 20 s more to become
    // usable.
    auto c = waitFor(name, label);
    const std::string what = name + (label.empty() ? "" : " \"" + label + "\"");
    if (!c) {
        problem_ = "no " + what + " on screen";
        return false;
    }
    // A control drawn faded cannot act yet (a turn's record button while the device is still
    // being handed over): a player waits for it.
    if (!c->enabled && !::waitFor([&] { return (c = find(name, label)) && c->enabled; }, 20s)) {
        problem_ = what + " never became usable";
        return false;
    }
    // Let the page settle (it fades in) before clicking.
    std::this_thread::sleep_for(250ms);
    // When the control had to be waited for, `c` was refreshed on each poll, so this is the place
    // where it was last seen.
    desktop_.click(c->x + c->width / 2, c->y + c->height / 2);
    // The press counts on release over the control: leave the pointer there for a few frames.
    std::this_thread::sleep_for(150ms);
    desktop_.parkPointer();
    std::this_thread::sleep_for(100ms);
    return true;
}

bool GameDriver::type(const std::string& field, const std::string& text) {
    // The click gives the field the keyboard; the keys below go to whatever has the focus.
    if (!press(field)) return false;
    // One key at a time, a few frames apart, as fingers do.
    for (const std::string keys : {"key ctrl+a", "key BackSpace"}) {
        desktop_.xdotool(keys);
        std::this_thread::sleep_for(80ms);
    }
    // The text stands in single quotes so that spaces stay in it; it must not contain a single
    // quote itself.
    desktop_.xdotool("type --delay 60 '" + text + "'");
    std::this_thread::sleep_for(80ms);
    desktop_.xdotool("key Return");
    // The game holds the text once the field is left (a field that went away took it along).
    std::optional<Control> typed;
    ::waitFor([&] { return !(typed = find(field)) || typed->label == text; }, 3s);
    // Still there with another text after 3 s is a failure. A field that has gone counts as
    // accepted, since there is nothing left to compare.
    if (typed && typed->label != text) {
        problem_ = field + " holds \"" + typed->label + "\", not \"" + text + "\"";
        return false;
    }
    return true;
}

bool GameDriver::enterPlayers(const std::vector<std::string>& names) {
    // The count comes from the list, so two names type "2" and the loop below then fills in two
    // names.
    if (!waitFor("countField") || !type("countField", std::to_string(names.size())) ||
        !press("validateNumOfPlayers"))
        return false;
    for (const auto& name : names) {
        if (!waitFor("playerName") || !type("playerName", name) || !press("SetNameScreen"))
            return false;
        // The next name is asked for under the same control name, so without the pause the old
        // field could be taken for the new one.
        std::this_thread::sleep_for(700ms);
    }
    return true;
}

bool GameDriver::startRandomGame(const std::string& category, int sounds,
                                 const std::function<void()>& onSetUpPage) {
    if (!waitFor("chooseSub", category) || !press("chooseSub", category) ||
        !press("chooseRandomSounds") || !waitFor("numQuestions"))
        return false;
    // Runs while the set-up page is up and before the number is typed, which gives a test the
    // moment to take its picture. An empty function must not be called: it would throw.
    if (onSetUpPage) onSetUpPage();
    return type("numQuestions", std::to_string(sounds)) && press("StartGame");
}

bool GameDriver::playTurn(const std::vector<std::string>& players, std::chrono::milliseconds listen,
                          std::chrono::milliseconds seconds,
                          const std::function<void(int)>& whileRecording) {
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::string& who = players[i];
        // `what` may be problem_ itself. The new string is complete before it is assigned, so the
        // old message ends up inside it: "Ann's turn: no record on screen".
        auto fail = [&](const std::string& what) {
            problem_ = who + "'s turn: " + what;
            return false;
        };
        // The player's page, once the "Next player" panel has gone.
        if (!waitFor("TransitionPlayer", who, 60s)) return fail("the page never showed");
        if (!waitForText("Next player", false, 20s)) return fail("the transition never ended");
        // Nothing to record before the sound was heard.
        if (find("record")) return fail("a record button before the sound was heard");
        // The original first: its button also brings in the record button.
        if (!press("playSound")) return fail(problem_);
        // The sound plays during this pause; a caller that needs to hear it whole must pass at
        // least its length.
        std::this_thread::sleep_for(listen);
        if (!press("record")) return fail(problem_);
        if (!::waitFor([&] { return capturing(); }, 5s)) return fail("the microphone never opened");
        // Counted from the moment the microphone is open. The time whileRecording takes comes on
        // top, as the recording is stopped after it.
        std::this_thread::sleep_for(seconds);
        if (whileRecording) whileRecording(static_cast<int>(i));
        if (!press("record")) return fail(problem_);
        if (!::waitFor([&] { return !capturing(); }, 5s)) return fail("the recording never ended");
        std::this_thread::sleep_for(500ms);
        if (!press("TransitionPlayer")) return fail(problem_);
        // The next player's name shows, or after the last player the page goes.
        const bool last = i + 1 == players.size();
        // The control has the same name for each player, so the text tells them apart. With Ann
        // and Bob, Ann's turn ends when "Bob" shows, and Bob's when the control is gone.
        if (last ? !waitGone("TransitionPlayer", 30s)
                 : !waitFor("TransitionPlayer", players[i + 1], 30s).has_value())
            return fail("Done led nowhere");
    }
    return true;
}

bool GameDriver::setAccuracy(const std::string& accuracy) {
    if (!press("setMenu", "Settings") || !waitFor("accuracySelector")) return false;
    std::this_thread::sleep_for(300ms);
    // Compares at most four labels, with a click on the selector's next arrow after each that
    // differs. The arrow's label is taken as the current value, and the map is read again each
    // round because the click changes it.
    for (int step = 0; step < 4; ++step) {
        std::optional<Control> next;
        for (auto& c : controls())
            if (c.kind == "selector-next" && c.name == "accuracySelector") next = c;
        if (!next) return false;
        // The choice is kept through a confirmation: the first press asks for it, the second
        // saves, the third leaves the page.
        if (next->label == accuracy)
            return press("confirmSettings") && press("saveAccuracySettings") &&
                   press("exitSettings");
        desktop_.click(next->x + next->width / 2, next->y + next->height / 2);
        std::this_thread::sleep_for(300ms);
    }
    return false;
}
