#include "menu/MenuNavigation.h"

#include "effects/TemplateHolder.h"

void MenuNavigation::show(Panel p, bool shown) {
    if (p) p->setActive(shown);
}

engine::GameObject* MenuNavigation::templateOf(Panel page) {
    if (!page) return nullptr;
    auto* holder = page->getComponentInChildren<TemplateHolder>(true);
    return holder ? holder->template_.get() : nullptr;
}

void MenuNavigation::changePageLater(engine::Component& owner, engine::Sequence change) {
    pendingPage_.cancel();
    pendingPage_ = owner.startSequence(std::move(change));
}

engine::Sequence MenuNavigation::waitCat(std::vector<engine::FlagGuard> held) {
    co_await engine::waitSeconds(1.2);
    updateUI();
    held.clear();
}

void MenuNavigation::showPage(Globals::menuTab tab) {
    Globals::menuState = tab;
    updateUI();
}

void MenuNavigation::updateUI() {
    // A page change that is still waiting would show its page over this one.
    pendingPage_.cancel();
    const Page* page = nullptr;
    for (const Page& p : pages)
        if (p.tab == Globals::menuState) page = &p;
    // The page that stays is not hidden: hiding it would end what runs on it (a recording
    // in its popup, a sequence of its rows).
    Panel staying = page ? *page->panel : nullptr;
    for (const Page& p : pages)
        if (*p.panel != staying) show(*p.panel, false);
    for (Panel* p : alsoHidden)
        if (*p != staying) show(*p, false);
    musicOn();
    if (!page) return;
    if (page->showing)
        page->showing();
    else
        show(*page->panel);
}

void MenuNavigation::musicOn() {
    if (music_) music_->TurnBackgroundAudioOn();
}

void MenuNavigation::musicOff() {
    if (music_) music_->TurnBackgroundAudioOff();
}
