/*
 * Turns the words of a script line into live controls, and page and state names into enum values.
 * Buttons and toggles are listed by operation first, then a shared helper chooses among them by
 * position or by text. The control finders throw ScriptError when nothing fits, so callers need no
 * null check, while the name lookups return an empty optional and leave the message to the caller.
 */
#include "app/headless/SceneQuery.h"

#include <charconv>

#include "menu/MainMenuManager.h"
#include "menu/MenuConnecterObject.h"
#include "scene/ControlFinder.h"

namespace headless {

namespace {

// An unquoted whole number is a position and anything else is a text to look for, so 2 means the
// second candidate and "2" in quotes means the one showing a 2.
template <class C>
C* pick(const std::vector<C*>& candidates, const std::string& what, const Word* which) {
    if (candidates.empty()) throw ScriptError("no shown control \"" + what + "\"");
    if (!which) return candidates.front();
    if (!which->quoted) {
        int n = 0;
        const auto& s = which->text;
        auto res = std::from_chars(s.data(), s.data() + s.size(), n);
        // Both tests are needed: from_chars stops at the first character that does not fit, so 2nd
        // would otherwise pass as 2. Such a word, or a number too big for int, is searched for as
        // text.
        if (res.ec == std::errc() && res.ptr == s.data() + s.size()) {
            if (n < 1 || n > static_cast<int>(candidates.size()))
                throw ScriptError("there are " + std::to_string(candidates.size()) +
                                  " shown controls \"" + what + "\", not " + s);
            return candidates[static_cast<size_t>(n - 1)];
        }
    }
    if (C* c = controls::nearestShowing(candidates, which->text)) return c;
    throw ScriptError("no shown control \"" + what + "\" with \"" + which->text + "\"");
}

} // namespace

engine::Button* pickButton(const engine::Scene& scene, const std::string& operation,
                           const Word* which) {
    auto candidates =
        controls::shown<engine::Button>(scene, engine::ui::ControlInfo::Kind::Button, operation);
    // An unquoted page name settles the choice: if no button leads to that page this throws, with
    // no second try by text. Other words, such as a position, go on to the general choice.
    if (operation == "setMenu" && which && !which->quoted) {
        if (auto tab = menuTabNamed(which->text)) {
            for (auto* b : candidates)
                if (auto* c = b->gameObject().getComponent<MenuConnecterObject>();
                    c && c->tab == *tab)
                    return b;
            throw ScriptError("no shown setMenu control leading to \"" + which->text + "\"");
        }
    }
    return pick(candidates, operation, which);
}

// The word is a reference because a toggle line has to say which one; the first is not taken by
// default as it is for buttons.
engine::Toggle* pickToggle(const engine::Scene& scene, const std::string& operation,
                           const Word& which) {
    return pick(
        controls::shown<engine::Toggle>(scene, engine::ui::ControlInfo::Kind::Toggle, operation),
        operation, &which);
}

// A field name wins over a panel name. In a panel, inputs that are disabled or not interactable
// are passed over in favour of the next one.
engine::InputField* pickInput(const engine::Scene& scene, const std::string& field) {
    if (auto* f = engine::ui::findInput(scene, field)) return f;
    for (const auto& root : scene.roots()) {
        engine::GameObject* panel = root->name == field ? root.get() : root->find(field);
        // A missing or inactive panel under one root does not end the search; the next root may
        // hold a shown one of the same name.
        if (!panel || !panel->activeInHierarchy()) continue;
        for (auto* f : panel->getComponentsInChildren<engine::InputField>(false))
            if (f->interactable && f->enabled()) return f;
    }
    throw ScriptError("no shown input \"" + field + "\"");
}

std::optional<Globals::menuTab> menuTabNamed(const std::string& name) {
    // The bound is the last enum value tried, so a page numbered above 13 is not found until it is
    // raised. Names must match exactly, including case.
    for (int i = 0; i <= 13; ++i)
        if (Globals::nameOf(static_cast<Globals::menuTab>(i)) == name)
            return static_cast<Globals::menuTab>(i);
    return std::nullopt;
}

std::optional<Globals::State> stateNamed(const std::string& name) {
    // The same kind of bound as for the pages: values 0 to 6 are tried.
    for (int i = 0; i <= 6; ++i)
        if (Globals::nameOf(static_cast<Globals::State>(i)) == name)
            return static_cast<Globals::State>(i);
    return std::nullopt;
}

bool pageShown(const engine::Scene& scene, Globals::menuTab tab) {
    if (Globals::menuState != tab) return false;
    auto* m = scene.component<MainMenuManager>(true);
    // Without a menu manager in the scene the menu state alone decides.
    if (!m) return true;
    using T = Globals::menuTab;
    engine::GameObject* page = nullptr;
    switch (tab) {
    case T::main:
        page = m->mainMenuUI;
        break;
    case T::categories:
        page = m->categoryUI;
        break;
    case T::editCategory:
        page = m->editCategoryUI;
        break;
    case T::chooseCat:
        page = m->chooseCatUI;
        break;
    case T::GameSetup:
        page = m->GameSetupUI;
        break;
    case T::playerMenu:
        page = m->playerMenuUI;
        break;
    case T::help:
        page = m->aboutMenuUI;
        break;
    case T::settings:
        page = m->settingsMenuUI;
        break;
    case T::credits:
        page = m->creditsMenuUI;
        break;
    case T::instruction:
        page = m->instructionMenuUI;
        break;
    case T::tips:
        page = m->tipsMenuUI;
        break;
    default:
        break;
    }
    // A tab that has no case above, or whose page pointer is null, counts as shown once the state
    // matches; otherwise the page object must be active too.
    return !page || page->activeInHierarchy();
}

} // namespace headless
