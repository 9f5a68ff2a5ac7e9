#pragma once
#include "engine/Object.h"
#include "menu/MainMenuManager.h"
#include "scene/Layout.h"
#include "state/Globals.h"

// The menu's pages, panels, templates and controls, wired to the menu controller.
namespace menuscene {

// Builds every menu page under canvas and fills the controller's references.
void buildMenuPages(engine::GameObject& canvas, MainMenuManager& m);

// The pages of each area.
void buildInfoPages(engine::GameObject& canvas, MainMenuManager& m);
void buildCatalogPages(engine::GameObject& canvas, MainMenuManager& m);
void buildSetupPages(engine::GameObject& canvas, MainMenuManager& m);
void buildSettingsPage(engine::GameObject& canvas, MainMenuManager& m);

// A button that switches m to `tab` after the menu's pause.
engine::Button& tabButton(MainMenuManager& m, engine::GameObject& parent, const std::string& name,
                          const std::string& caption, Globals::menuTab tab, float y);

// A full page, hidden.
engine::GameObject& page(engine::GameObject& canvas, const std::string& name,
                         const std::string& title);

// A hidden template under a list container that lays out its copies.
engine::GameObject& listTemplate(engine::GameObject& page, const std::string& listName,
                                 const std::string& templateName, float top, float height,
                                 float rowHeight, int columns);

// The ordinary width of a page's buttons, centred, at height y.
layout::Box wide(float y, float h = 64);

} // namespace menuscene
