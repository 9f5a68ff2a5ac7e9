// The game set-up: the pool of sounds, the random start and the start with chosen sounds.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <optional>

#include "audio/SaveWav.h"
#include "diagnostics/UsageEvents.h"
#include "engine/Random.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MenuNavigation.h"
#include "menu/MenuRows.h"
#include "menu/QuestionUI.h"
#include "menu/SetupPage.h"
#include "round/MainGameLoop.h"
#include "state/ControlGuards.h"
#include "store/CatalogLimits.h"

namespace {

constexpr float kTrimLevel = 0.01f;

// A signed decimal 32-bit number, white space around it allowed.
std::optional<int32_t> parseCount(const std::string& text) {
    size_t b = 0, e = text.size();
    // The cast matters because std::isspace is undefined for negative char values, which bytes of
    // non-ASCII text can be.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    // Empty or all-blank text stops here, so the read of *first below is always in range.
    if (b == e) return std::nullopt;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    // std::from_chars accepts a minus sign but no plus, so a leading plus is skipped by hand. A
    // lone "+" leaves an empty range, which from_chars rejects.
    if (*first == '+') ++first;
    int32_t v = 0;
    auto res = std::from_chars(first, last, v);
    // Both tests are needed: "99999999999" fails with an out-of-range error, while "12a" parses as
    // 12 but stops before the end.
    if (res.ec != std::errc() || res.ptr != last) return std::nullopt;
    return v;
}

// Needs 0 <= index < pool.size(). The pointer is copied out before the erase, and the order of the
// remaining sounds is kept.
std::shared_ptr<question> takeAt(std::vector<std::shared_ptr<question>>& pool, int index) {
    auto q = pool[static_cast<size_t>(index)];
    pool.erase(pool.begin() + index);
    return q;
}

// Replaces the clip in the question object itself, so every list that shares the question sees the
// trimmed clip.
void trimForPlay(question& q) {
    if (q.sound) q.sound = SaveWav::TrimSilence(q.sound, kTrimLevel);
}

// Draws n sounds from the pool (removing what it draws). Below Hard, only Easy sounds
// are played when the pool holds more of them than are needed.
std::vector<std::shared_ptr<question>> drawSelection(std::vector<std::shared_ptr<question>>& pool,
                                                     int n) {
    std::vector<std::shared_ptr<question>> selection;
    bool easyOnly = false;
    if (Globals::difficulty != Globals::Difficulty::Hard) {
        int easy = 0;
        for (auto& q : pool)
            if (q->difficulty == Globals::Difficulty::Easy) ++easy;
        // Strictly more: for n = 5, seven Easy sounds limit the draw to Easy ones, while exactly
        // five leave the whole pool open to it.
        easyOnly = easy > n;
    }
    while (static_cast<int>(selection.size()) < n && !pool.empty()) {
        auto q = takeAt(pool, engine::Random::range(0, static_cast<int>(pool.size())));
        // The skipped sound has already left the pool, so it can't come up again. With easyOnly
        // set there are more than n Easy sounds, so the pool can't run dry before n are found.
        if (easyOnly && q->difficulty != Globals::Difficulty::Easy) continue;
        trimForPlay(*q);
        selection.push_back(q);
    }
    return selection;
}

// Looked up by identifier, so all questions that share a failed clip's identifier count as
// unloadable.
bool unloadable(const question& q) {
    return Globals::unloadableSounds.count(q.uniqueID) > 0;
}

void sendStartEvents(const char* kind) {
    usage::send(usage::startgame);
    usage::send(kind);
    usage::send(Globals::nameOf(Globals::difficulty));
}

} // namespace

void SetupPage::enterSetup(std::shared_ptr<Subsection> sub) {
    // Set before the page change, because show() and both starts read the quiz from this global.
    Globals::currentQuiz = std::move(sub);
    Globals::menuState = Globals::menuTab::GameSetup;
    // The tile's press took both guards; the page's wait releases them.
    std::vector<engine::FlagGuard> held;
    held.emplace_back(Globals::globalMutex);
    held.emplace_back(Globals::globalMutexStart);
    nav_.changePageLater(nav_.waitCat(std::move(held)));
}

void SetupPage::gameSetupUIOff() {
    gameSetupChooseQuestionsUI->setActive(false);
    gameSetupRandomSoundsUI->setActive(false);
}

void SetupPage::chooseRandomSounds() {
    gameSetupUIOff();
    NumRandomQuestionsUI->setActive(true);
}

void SetupPage::startPressed(bool chosenSounds) {
    sendStartEvents(chosenSounds ? usage::startchoose : usage::startrandom);
}

void SetupPage::StartGame() {
    nav_.changePageLater(waitStart(ControlGuards::handOn(Globals::globalMutexStart)));
}

engine::Sequence SetupPage::waitStart(engine::FlagGuard start) {
    (void)start; // released when the sequence ends, on every path
    co_await engine::waitSeconds(0.5);
    // Read after the pause, as is the number below, so what counts is their state when the pause
    // ends. The local pointer keeps this quiz alive for the rest of the start.
    auto quiz = Globals::currentQuiz;
    const auto parsed = parseCount(numQuestions ? numQuestions->text : std::string());
    // Drawn from a copy: a start that must wait for the clips of its sounds leaves the set-up
    // as it was. A sound whose file could not be loaded would play silence: no draw takes it.
    std::vector<std::shared_ptr<question>> pool;
    if (quiz)
        std::copy_if(quiz->questionList.begin(), quiz->questionList.end(), std::back_inserter(pool),
                     [](const auto& q) { return !unloadable(*q); });
    // A null quiz also leaves the pool empty, so quiz can be dereferenced from here on. This test
    // comes before the one on the number: with nothing to play, the entry doesn't matter.
    if (pool.empty()) {
        noSoundsFoundRandomUI->setActive(true);
        co_return;
    }
    if (!parsed) {
        numberSoundsSuportedRandomUI->setActive(true);
        co_return;
    }
    int n = *parsed;
    // Asking for 50 with 12 playable sounds becomes 12, and the limit is checked against that.
    // Zero and negative entries pass through unchanged to the limit check.
    if (n > static_cast<int>(pool.size())) n = static_cast<int>(pool.size());
    if (!limits::soundsPerGameAllowed(n)) {
        numberSoundsSuportedRandomUI->setActive(true);
        co_return;
    }
    // Remembered for show(), which offers this number the next time the page appears.
    Globals::numRandomQuestions = n;
    auto selection = drawSelection(pool, n);
    if (LoadingSoundsNotice::holdsBack(nav_.loading, selection)) co_return;
    // Counted before the move below empties selection. From here the quiz holds only the drawn
    // sounds.
    quiz->totalQuestions = static_cast<int32_t>(selection.size());
    quiz->questionList = std::move(selection);
    nav_.showPage(Globals::menuTab::disabled);
    const bool started = playQuiz();
    if (round_) round_->changeUI();
    if (!started) showSetupAgain();
}

bool SetupPage::playQuiz() {
    // Without a round this is false, which the callers treat like a refused start.
    return round_ && round_->startRound();
}

// The round refused to start (a guard was set): the set-up page comes back instead of an
// empty screen.
void SetupPage::show() {
    if (auto* page = page_) page->setActive(true);
    auto& quiz = Globals::currentQuiz;
    if (!quiz) return;
    // Counted anew because a start may have narrowed the list to its selection.
    quiz->totalQuestions = static_cast<int32_t>(quiz->questionList.size());
    MenuNavigation::show(NumRandomQuestionsUI, Globals::chooseAll);
    MenuNavigation::show(gameSetupChooseQuestionsUI, !Globals::chooseAll);
    MenuNavigation::show(gameSetupRandomSoundsUI, !Globals::chooseAll);
    int32_t offered = quiz->totalQuestions;
    // The smaller of the two is offered: a remembered 10 with 6 sounds shows 6. Unloadable sounds
    // are included here, so if 2 of those 6 failed to load, waitStart lowers the number to 4.
    if (Globals::numRandomQuestions < offered) offered = Globals::numRandomQuestions;
    if (numQuestions) numQuestions->text = std::to_string(offered);
}

void SetupPage::showSetupAgain() {
    nav_.showPage(Globals::menuTab::GameSetup);
}

void SetupPage::ChooseQuestions() {
    auto mutex = ControlGuards::handOn(Globals::globalMutex);
    gameSetupRandomSoundsUI->setActive(false);
    ClearChooseQuestions();
    nav_.changePageLater(waitforChoose(std::move(mutex)));
}

engine::Sequence SetupPage::waitforChoose(engine::FlagGuard mutex) {
    co_await engine::waitSeconds(1.2);
    // The rows come from the quiz as it is after the pause. waitStartChoose later finds each
    // sound's row, and so its toggle, through chooseRows_.
    if (auto* t = MenuNavigation::templateOf(chooseQuestionsUI); t && Globals::currentQuiz)
        menurows::buildSoundRows(Globals::currentQuiz->questionList, *t, chooseRows_);
    chooseQuestionsUI->setActive(true);
    page_->setActive(false);
    // Held through the pause and the building of the rows, and given up once the new page is
    // showing.
    mutex.clear();
}

void SetupPage::ClearChooseQuestions() {
    chooseRows_.clear();
}

void SetupPage::StartGameChoosenQuestions() {
    nav_.changePageLater(waitStartChoose(ControlGuards::handOn(Globals::globalMutexStart)));
}

engine::Sequence SetupPage::waitStartChoose(engine::FlagGuard start) {
    (void)start; // released when the sequence ends, on every path
    co_await engine::waitSeconds(0.5);
    auto quiz = Globals::currentQuiz;
    if (!quiz || quiz->questionList.empty()) {
        noSoundsFoundChooseUI->setActive(true);
        co_return;
    }
    std::vector<std::shared_ptr<question>> selection;
    // Walks the quiz's list, so the chosen sounds keep that order, whatever order they were ticked
    // in. A sound without a row counts as not chosen.
    for (auto& q : quiz->questionList) {
        auto* row = chooseRows_.rowOf(*q);
        auto* ui = row ? row->getComponentInChildren<QuestionUI>(true) : nullptr;
        if (ui && ui->toggleOn) selection.push_back(q);
    }
    const int k = static_cast<int>(selection.size());
    // The number chosen isn't lowered to fit, unlike in the random start; a choice of none is also
    // put to this check.
    if (!limits::soundsPerGameAllowed(k)) {
        numberSoundsSuportedChooseUI->setActive(true);
        co_return;
    }
    if (tellUnplayable(selection)) co_return;
    if (LoadingSoundsNotice::holdsBack(nav_.loading, selection)) co_return;
    // Trimmed only once no check can stop the start any more.
    for (auto& q : selection)
        trimForPlay(*q);
    quiz->totalQuestions = k;
    // The rows can go only now, since the toggles read above live in them.
    ClearChooseQuestions();
    quiz->questionList = std::move(selection);
    chooseQuestionsUI->setActive(false);
    nav_.showPage(Globals::menuTab::disabled);
    if (!playQuiz()) showSetupAgain();
}

bool SetupPage::tellUnplayable(const std::vector<std::shared_ptr<question>>& selection) {
    std::string names;
    int count = 0;
    for (const auto& q : selection)
        if (unloadable(*q)) {
            // The count doubles as the separator test: the first name gets none, later ones a
            // comma, as in "Bell, Horn".
            names += (count++ ? ", " : "") + q->soundName;
        }
    if (count == 0) return false;
    if (unplayableSoundsUI) {
        const std::string text =
            count == 1 ? names + " cannot be played: its file could not be loaded. Record it "
                                 "again on its category's page, or choose another sound."
                       : names + " cannot be played: their files could not be loaded. Record "
                                 "them again on their categories' pages, or choose other sounds.";
        if (auto* o = unplayableSoundsUI->find("Message"))
            if (auto* t = o->getComponent<engine::Text>()) t->text = text;
        unplayableSoundsUI->setActive(true);
    }
    // True even without a notice panel, so the start is still stopped.
    return true;
}

void SetupPage::unplayableSoundsOff() {
    if (unplayableSoundsUI) unplayableSoundsUI->setActive(false);
}

void SetupPage::numberSoundsSupportedChooseOff() {
    numberSoundsSuportedChooseUI->setActive(false);
    chooseQuestionsUI->setActive(false);
    noSoundsFoundChooseUI->setActive(false);
    nav_.updateUI();
    nav_.musicOn();
}

// Closes all three notices, so it serves whichever of them is open.
void SetupPage::numberSoundsSupportedOff() {
    numberSoundsSuportedUI->setActive(false);
    noSoundsFoundRandomUI->setActive(false);
    numberSoundsSuportedRandomUI->setActive(false);
    nav_.updateUI();
    nav_.musicOn();
}
