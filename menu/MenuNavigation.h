#pragma once
#include <functional>
#include <vector>

#include "audio/MenuMusic.h"
#include "engine/Component.h"
#include "engine/FlagGuard.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "state/Globals.h"

class LoadingSoundsNotice;

// The menu's pages and its music: which page shows for every menu state, and the one page
// change that may wait to show its page. The page controllers ask it for another page; the
// menu fills its table.
class MenuNavigation {
  public:
    using Panel = engine::GameObject*;

    // A menu page: the menu state that shows it, its panel, and what showing it does (none:
    // its panel is shown, nothing more).
    struct Page {
        Globals::menuTab tab;
        Panel* panel;
        std::function<void()> showing;
    };

    MenuNavigation(engine::Component& owner, engine::Ref<MenuMusic>& music)
        : owner_(owner), music_(music) {}

    // The pages in the order in which their panels are hidden; the states without a page
    // (disabled, playerNum, toRandom) show none.
    std::vector<Page> pages;
    // Panels over the pages that go whenever another page is shown.
    std::vector<Panel*> alsoHidden;
    // The notice over every page that a press waiting for the stored sounds shows (set where
    // the pages are built).
    engine::Ref<LoadingSoundsNotice> loading;

    // Shows the page of Globals::menuState. A page change still waiting to show its page is
    // overtaken: it ends, and its guards with it.
    void updateUI();
    // Globals::menuState becomes tab, and its page is shown (updateUI).
    void showPage(Globals::menuTab tab);
    // Starts a page change that shows its page after a wait, on owner's object. It is the only
    // one pending: one started before it ends unshown, and so does it when another page
    // change comes before its end.
    void changePageLater(engine::Component& owner, engine::Sequence change);
    // The same, on the menu's own object.
    void changePageLater(engine::Sequence change) { changePageLater(owner_, std::move(change)); }
    // Shows the page of Globals::menuState after the menu's pause; the guards it holds go after
    // its last step.
    engine::Sequence waitCat(std::vector<engine::FlagGuard> held);
    // The menu's music on (unless it plays already) and off.
    void musicOn();
    void musicOff();
    // The component the menu's sequences run on.
    engine::Component& owner() { return owner_; }

    // Shows or hides a panel, if there is one.
    static void show(Panel p, bool shown = true);
    // The page's tile or row template (its TemplateHolder's), or nullptr.
    static engine::GameObject* templateOf(Panel page);

  private:
    engine::Component& owner_;
    engine::Ref<MenuMusic>& music_;
    engine::SequenceHandle pendingPage_; // the page change waiting to show its page
};
