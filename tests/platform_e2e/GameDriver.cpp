#include "GameDriver.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

using namespace std::chrono_literals;

std::vector<GameDriver::Control> GameDriver::controls() const {
    std::ifstream in(map_);
    const auto j = nlohmann::json::parse(in, nullptr, false);
    std::vector<Control> out;
    if (j.is_discarded() || !j.contains("controls")) return out;
    for (const auto& c : j["controls"])
        out.push_back(
            {c.value("kind", ""), c.value("name", ""), c.value("path", ""), c.value("label", ""),
             c.value("around", std::vector<std::vector<std::string>>{}), c.value("x", 0.f),
             c.value("y", 0.f), c.value("width", 0.f), c.value("height", 0.f)});
    return out;
}

std::optional<GameDriver::Control> GameDriver::find(const std::string& name,
                                                    const std::string& text) const {
    const auto all = controls();
    for (std::size_t level = 0; level < 3; ++level)
        for (auto& c : all) {
            if (c.name != name) continue;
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
    ::waitFor([&] { return (found = find(name, label)).has_value(); }, limit);
    return found;
}

bool GameDriver::waitGone(const std::string& name, std::chrono::milliseconds limit) const {
    return ::waitFor([&] { return !find(name).has_value(); }, limit);
}

bool GameDriver::press(const std::string& name, const std::string& label) {
    const auto c = waitFor(name, label);
    if (!c) return false;
    // Let the page settle (it fades in) before clicking.
    std::this_thread::sleep_for(250ms);
    desktop_.click(c->x + c->width / 2, c->y + c->height / 2);
    // The press counts on release over the control: leave the pointer there for a few frames.
    std::this_thread::sleep_for(150ms);
    desktop_.parkPointer();
    std::this_thread::sleep_for(100ms);
    return true;
}

bool GameDriver::type(const std::string& field, const std::string& text) {
    if (!press(field)) return false;
    desktop_.xdotool("key ctrl+a BackSpace");
    desktop_.xdotool("type --delay 30 '" + text + "'");
    desktop_.xdotool("key Return");
    std::this_thread::sleep_for(200ms);
    return true;
}

bool GameDriver::enterPlayers(const std::vector<std::string>& names) {
    if (!waitFor("countField") || !type("countField", std::to_string(names.size())) ||
        !press("validateNumOfPlayers"))
        return false;
    for (const auto& name : names) {
        if (!waitFor("playerName") || !type("playerName", name) || !press("SetNameScreen"))
            return false;
        std::this_thread::sleep_for(700ms);
    }
    return true;
}

bool GameDriver::startRandomGame(const std::string& category, int sounds) {
    return waitFor("chooseSub", category) && press("chooseSub", category) &&
           press("chooseRandomSounds") && waitFor("numQuestions") &&
           type("numQuestions", std::to_string(sounds)) && press("StartGame");
}

bool GameDriver::playTurn(int players, std::chrono::milliseconds seconds,
                          const std::function<void(int)>& whileRecording) {
    for (int player = 0; player < players; ++player) {
        if (!waitFor("record", "", 30s)) return false;
        std::this_thread::sleep_for(1500ms); // the original plays first
        if (!press("record")) return false;
        std::this_thread::sleep_for(seconds);
        if (whileRecording) whileRecording(player);
        if (!press("record")) return false;
        std::this_thread::sleep_for(1000ms);
        if (!press("TransitionPlayer") || !waitGone("TransitionPlayer")) return false;
    }
    return true;
}

bool GameDriver::setAccuracy(const std::string& accuracy) {
    if (!press("setMenu", "Settings") || !waitFor("accuracySelector")) return false;
    std::this_thread::sleep_for(300ms);
    for (int step = 0; step < 4; ++step) {
        std::optional<Control> next;
        for (auto& c : controls())
            if (c.kind == "selector-next" && c.name == "accuracySelector") next = c;
        if (!next) return false;
        if (next->label == accuracy)
            return press("confirmSettings") && press("saveAccuracySettings") &&
                   press("exitSettings");
        desktop_.click(next->x + next->width / 2, next->y + next->height / 2);
        std::this_thread::sleep_for(300ms);
    }
    return false;
}
