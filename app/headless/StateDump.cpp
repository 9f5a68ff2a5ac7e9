/*
 * Turns the running game into text for headless scripts, either as one JSON object or as a plain
 * list of controls. dumpState gathers the game state from Globals, the catalog from the scene's
 * MainMenuManager, the panels and texts from the scene tree, and finally the guard flags as
 * further keys of the same object. dumpScene walks the same tree but lists the controls. Both read
 * live state and keep nothing between calls.
 */
#include <nlohmann/json.hpp>

#include "app/headless/ScriptRunner.h"
#include "diagnostics/GuardFlags.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "menu/MainMenuManager.h"
#include "scene/ListLayout.h"
#include "state/AudioClipFile.h"
#include "state/player.h"

namespace headless {

namespace {

using nlohmann::json;

json players() {
    json out = json::array();
    for (const auto& p : Globals::playerList)
        out.push_back({{"playerName", p->playerName},
                       {"curScore", p->curScore},
                       {"totalScore", p->totalScore},
                       {"isFinished", p->isFinished.load(std::memory_order_acquire)}});
    return out;
}

// Without a MainMenuManager in the scene the catalog is an empty array, so the key is still there
// for a script to read.
json catalog(const engine::Scene& scene) {
    json out = json::array();
    auto* m = scene.component<MainMenuManager>(true);
    if (!m) return out;
    for (const auto& cat : m->subsec) {
        json sounds = json::array();
        for (const auto& q : cat->questionList)
            sounds.push_back({{"soundName", q->soundName}, {"uniqueID", q->uniqueID}});
        out.push_back({{"catName", cat->catName}, {"sounds", sounds}});
    }
    return out;
}

// Gives the sound names in quiz order, and an empty array while there is no current quiz.
json quiz() {
    json out = json::array();
    if (Globals::currentQuiz)
        for (const auto& q : Globals::currentQuiz->questionList)
            out.push_back(q->soundName);
    return out;
}

// An id whose entry is null is still listed, with a referenceCount of 0.
json dictionary() {
    json out = json::array();
    for (const auto& [id, entry] : Globals::audioClipDictionary)
        out.push_back({{"uniqueID", id}, {"referenceCount", entry ? entry->referenceCount : 0}});
    return out;
}

// Flags become top-level keys beside "menuState" and the others, so a flag named like one of those
// would replace its value.
void addFlags(json& state) {
    for (const auto& flag : guards::all())
        state[flag.name] = *flag.value;
}

bool isControl(const engine::GameObject& o) {
    return o.getComponent<engine::Button>() || o.getComponent<engine::Toggle>() ||
           o.getComponent<engine::InputField>() || o.getComponent<engine::HorizontalSelector>();
}

// Panels: shown objects that hold other elements, not controls, not the copies in a list.
void collectPanels(const engine::GameObject& o, json& out) {
    // A hidden object ends the walk here, as nothing below it can be shown either.
    if (!o.activeInHierarchy()) return;
    // A direct child of a ListLayout is one of the list's copies: it is left out and its own
    // children are not visited. The list object itself can still be named as a panel.
    const bool inList = o.parent() && o.parent()->getComponent<ListLayout>();
    if (!inList && !o.children().empty() && !isControl(o)) out.push_back(o.name);
    if (inList) return;
    for (const auto& c : o.children())
        collectPanels(*c, out);
}

json texts(const engine::Scene& scene) {
    json out = json::array();
    for (const auto& root : scene.roots())
        root->visit(false, [&](const engine::GameObject& o) {
            if (auto* t = o.getComponent<engine::Text>(); t && t->enabled())
                out.push_back({{"field", o.name}, {"text", t->text}});
            // An input field goes by its fieldName, or by its object's name when that is empty. An
            // object with both a Text and an InputField gives two entries.
            if (auto* f = o.getComponent<engine::InputField>(); f && f->enabled())
                out.push_back(
                    {{"field", f->fieldName.empty() ? o.name : f->fieldName}, {"text", f->text}});
            return true;
        });
    return out;
}

} // namespace

std::string dumpState(const engine::Engine& engine) {
    // The cast is there only to reach scene(); the dump reads the scene and changes nothing in it.
    auto& scene = const_cast<engine::Engine&>(engine).scene();
    json shown = json::array();
    for (const auto& root : scene.roots())
        collectPanels(*root, shown);
    json state = {{"menuState", Globals::nameOf(Globals::menuState)},
                  {"currentState", Globals::nameOf(Globals::currentState)},
                  {"players", players()},
                  {"catalog", catalog(scene)},
                  {"quiz", quiz()},
                  {"dictionary", dictionary()},
                  {"shown", shown},
                  {"texts", texts(scene)}};
    addFlags(state);
    // Typed text is made valid where it is entered; a byte that still is not UTF-8 is shown
    // as U+FFFD rather than ending the dump.
    return state.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string dumpScene(const engine::Engine& engine) {
    auto& scene = const_cast<engine::Engine&>(engine).scene();
    std::string out;
    for (const auto& root : scene.roots())
        root->visit(true, [&](const engine::GameObject& o) {
            const std::string path = engine::ui::pathOf(o);
            const char* shownMark = o.activeInHierarchy() ? "shown" : "hidden";
            // Writes kind, name, shown or hidden, and path, such as "button record shown" followed
            // by the path. An empty name becomes "-" so that the later columns keep their places.
            auto line = [&](const char* kind, const std::string& name) {
                out += std::string(kind) + " " + (name.empty() ? "-" : name) + " " + shownMark +
                       " " + path + "\n";
            };
            if (auto* b = o.getComponent<engine::Button>()) line("button", b->operation);
            if (auto* t = o.getComponent<engine::Toggle>()) line("toggle", t->operation);
            if (auto* f = o.getComponent<engine::InputField>()) line("input", f->fieldName);
            if (auto* s = o.getComponent<engine::HorizontalSelector>())
                line("selector", s->fieldName);
            return true;
        });
    return out;
}

} // namespace headless
