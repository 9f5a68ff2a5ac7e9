/*
 * Writes one random script line from what the scene shows at the moment. A single roll picks the
 * kind of action; the helper for that kind lists the matching controls, draws one and words the
 * line, and an empty answer turns into a pause. All draws share one seeded generator, so a walk
 * repeats only while the draws happen in the same order on the same scenes; one draw more or less
 * shifts what follows.
 */
#include "app/headless/RandomAction.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace headless {

namespace {

using Kind = engine::ui::ControlInfo::Kind;

// The shown controls of one kind, as (name, 1-based position among those of that name): the
// way `press`, `toggle` and `select` find them again.
std::vector<std::pair<std::string, int>> shownOf(const engine::Scene& scene, Kind kind) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& info : engine::ui::findControls(scene)) {
        if (info.kind != kind) continue;
        // Counts only the entries already listed, so the number is a position within the name:
        // controls A, B, A become A 1, B 1, A 2.
        const int n = 1 + static_cast<int>(std::count_if(out.begin(), out.end(), [&](auto& o) {
                          return o.first == info.name;
                      }));
        out.emplace_back(info.name, n);
    }
    return out;
}

// Pieces of hostile text.
constexpr std::array<const char*, 12> kOdd = {
    "\xC3\xA9",         // é
    "\xC3\xBC",         // ü
    "\xE6\x97\xA5",     // 日
    "\xF0\x9F\x90\xA6", // a bird emoji
    "\xFF",             // never valid in UTF-8
    "\xC3",             // a lead byte without its continuation
    "\x80",             // a lone continuation byte
    "\xED\xA0\x80",     // an encoded surrogate
    "'",
    "\"\"",
    "\\",
    "  ",
};

} // namespace

// Rounds to hundredths, so 1.237 is written as 1.24 and a replay waits the rounded time, just as
// the script line says.
std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", s);
    return buf;
}

std::string RandomAction::next(const engine::Scene& scene) {
    std::string line;
    // The roll lies in 0 to 99 and gives 50% presses, 7% toggles, 13% typing, 4% selectors, 6%
    // microphone takes and 20% pauses.
    const int r = below(100);
    if (r < 50)
        line = pressLike(scene, false);
    else if (r < 57)
        line = pressLike(scene, true);
    else if (r < 70)
        line = type(scene);
    else if (r < 74)
        line = select(scene);
    else if (r < 80)
        line = microphone();
    // A helper answers with an empty line when nothing of its kind is shown, so a scene without
    // controls still lets time pass.
    return line.empty() ? pause() : line;
}

std::string RandomAction::pause() {
    return "wait " + seconds(below(20) == 0 ? between(1.5, 4.0) : between(0.05, 1.5));
}

std::string RandomAction::pressLike(const engine::Scene& scene, bool toggles) {
    const auto shown = shownOf(scene, toggles ? Kind::Toggle : Kind::Button);
    // Must come before the draw: below(0) would ask for a range from 0 to -1, which the
    // distribution does not allow.
    if (shown.empty()) return {};
    const auto& [name, n] = shown[static_cast<size_t>(below(static_cast<int>(shown.size())))];
    return std::string(toggles ? "toggle " : "press ") + name + " " + std::to_string(n);
}

std::string RandomAction::type(const engine::Scene& scene) {
    // Inputs are named by their field, or by their panel when they have none.
    std::vector<std::string> names;
    for (const auto& info : engine::ui::findControls(scene)) {
        if (info.kind != Kind::InputField) continue;
        std::string name = info.name;
        if (name.empty()) {
            const auto* parent = info.control->gameObject().parent();
            // With neither a field name nor a parent there is no word a script could use for this
            // input.
            if (!parent) continue;
            name = parent->name;
        }
        // Several unnamed inputs in one panel share its name, and listing it once keeps that panel
        // from being drawn more often.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (names.empty()) return {};
    const std::string& field = names[static_cast<size_t>(below(static_cast<int>(names.size())))];
    const bool numeric = field == "countField" || field == "numQuestions";
    // The outer quotes keep leading and trailing spaces; the runner strips just this pair, so
    // quotes inside the text survive.
    return "type " + field + " \"" + text(numeric) + "\"";
}

std::string RandomAction::text(bool numeric) {
    // For a numeric field half the texts are a digit from 1 to 9 (3/4 of 2/3), a quarter come from
    // the awkward numbers, and a quarter fall through to the general texts below.
    if (numeric && below(4) != 0) {
        static constexpr std::array<const char*, 8> kNumbers = {"0",   "-1", "10", "99999999999",
                                                                "1.5", "2 ", " 3", "1e3"};
        if (below(3) != 0) return std::to_string(1 + below(9));
        return kNumbers[static_cast<size_t>(below(static_cast<int>(kNumbers.size())))];
    }
    std::string t;
    // Rolls 3, 4 and 5 all reach the default, so half of these texts are the mixed ones.
    switch (below(6)) {
    case 0: // nothing at all
        break;
    case 1: // a plain name
        for (int i = 0, n = 1 + below(8); i < n; ++i)
            t += static_cast<char>('a' + below(26));
        // The loop ran at least once, so there is a first letter to turn into a capital.
        t[0] = static_cast<char>(t[0] - 'a' + 'A');
        break;
    case 2: // longer than any name limit
        for (int i = 0, n = 15 + below(30); i < n; ++i)
            t += static_cast<char>(below(5) == 0 ? ' ' : 'a' + below(26));
        break;
    default: // plain letters mixed with the odd pieces
        for (int i = 0, n = 1 + below(12); i < n; ++i)
            t += below(2) ? std::string(1, static_cast<char>('a' + below(26)))
                          : kOdd[static_cast<size_t>(below(static_cast<int>(kOdd.size())))];
        break;
    }
    return t;
}

std::string RandomAction::select(const engine::Scene& scene) {
    std::vector<std::pair<std::string, int>> selectors;
    for (const auto& info : engine::ui::findControls(scene))
        if (info.kind == Kind::Selector)
            selectors.emplace_back(
                info.name,
                static_cast<int>(
                    static_cast<engine::HorizontalSelector*>(info.control)->items.size()));
    if (selectors.empty()) return {};
    const auto& [name, items] =
        selectors[static_cast<size_t>(below(static_cast<int>(selectors.size())))];
    // A selector without items has no index to draw, and the empty line becomes a pause.
    if (items <= 0) return {};
    return "select " + name + " " + std::to_string(below(items));
}

std::string RandomAction::microphone() {
    if (below(3) == 0) return "mic noise " + seconds(between(0.2, 2.0));
    // Whole frequencies from 100 to 2999 Hz and takes of 0.2 to 3 s stay inside the limits the
    // runner sets for a tone.
    return "mic tone " + std::to_string(100 + below(2900)) + " " + seconds(between(0.2, 3.0));
}

} // namespace headless
