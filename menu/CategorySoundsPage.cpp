// The edit page of one category: its sound rows, the sound popup and deleting sounds.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "audio/AudioRecorder.h"
#include "diagnostics/UsageEvents.h"
#include "menu/CategorySoundsPage.h"
#include "menu/DiskErrorNotice.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MenuNavigation.h"
#include "menu/MenuRows.h"
#include "menu/QuestionUI.h"
#include "state/AudioClipFile.h"
#include "state/ControlGuards.h"
#include "store/CatalogEdits.h"
#include "store/CatalogLimits.h"

namespace {

constexpr const char* kUntitledSound = "Untitled Sound";
constexpr const char* kRecordingNotSaved =
    "Your recording could not be saved. Free some space on the device and record it again.";
constexpr const char* kNothingRecorded = "Nothing was recorded: the sound keeps the clip it had.";
constexpr const char* kTooQuiet = "Too quiet \u2014 hold the microphone closer and try again. The "
                                  "sound keeps the clip it had.";
constexpr const char* kRecordingNotKept =
    "Your recording was not kept, because the catalog could not be saved with it.";

// Accepts a null panel and also finds hidden inputs, which lets callers fill or read the popup's
// name while the popup is closed.
engine::InputField* firstInput(engine::GameObject* panel) {
    return panel ? panel->getComponentInChildren<engine::InputField>(true) : nullptr;
}

AudioRecorder* popupRecorder(engine::GameObject* panel) {
    return panel ? panel->getComponentInChildren<AudioRecorder>(true) : nullptr;
}

// Stops playback in either case. With forget the global reference is dropped too, as when the
// popup closes; without it the recorder remains the active one.
void stopActiveRecorder(bool forget) {
    if (auto* r = Globals::activeAudioRecorder.get()) {
        r->StopPlaying();
        if (forget) Globals::activeAudioRecorder.reset();
    }
}

// The disk-error panel already says why the catalog was not saved; it adds what that cost.
void tellRecordingNotKept(const std::string& why) {
    // With a reason of "Disk full." the panel reads "Disk full. " followed by the sentence about
    // the recording; with an empty reason that sentence stands alone.
    diskError::show(why.empty() ? kRecordingNotKept : why + " " + kRecordingNotKept);
}

} // namespace

// The tile's press took both guards; the page's wait releases them.
void CategorySoundsPage::editCatagory(std::shared_ptr<Subsection> curSubsec) {
    // Built straight on the flags rather than through FlagGuard::set, because the press has
    // already set them. The vector then carries both into the overload below.
    std::vector<engine::FlagGuard> held;
    held.emplace_back(Globals::globalMutex);
    held.emplace_back(Globals::globalMutexStart);
    editCatagory(std::move(curSubsec), std::move(held));
}

void CategorySoundsPage::editCatagory(std::shared_ptr<Subsection> curSubsec,
                                      std::vector<engine::FlagGuard> held) {
    nav_.musicOn();
    editedSubsection = std::move(curSubsec);
    // The old rows go at once, while the new ones come only when the page is shown after the wait.
    // editedSubsection is set before that, since setCategoryList builds from it.
    clearSubsectionQuestions();
    Globals::menuState = Globals::menuTab::editCategory;
    // The guards move into the wait, so they last as long as it does and not just until this call
    // returns.
    nav_.changePageLater(nav_.waitCat(std::move(held)));
}

// A page's rows are built anew: the rows it showed before go first.
void CategorySoundsPage::show() {
    // setCategoryList uses page_ unchecked, so the test is made here.
    if (page_) setCategoryList();
}

void CategorySoundsPage::setCategoryList() {
    page_->setActive(true);
    // Looked up on each showing and kept, because updateCatName writes to it later; null when the
    // page has no input.
    field = firstInput(page_);
    if (field && editedSubsection) {
        field->text = editedSubsection->catName;
        field->fontSize = 40;
    }
    // Rows are recorded in editRows_, where remove() later finds the row of a sound to read its
    // toggle.
    if (auto* t = MenuNavigation::templateOf(page_); t && editedSubsection)
        menurows::buildSoundRows(editedSubsection->questionList, *t, editRows_);
}

void CategorySoundsPage::clearSubsectionQuestions() {
    editRows_.clear();
}

// Copies the name onto the category's tile on the categories page; without a tile there is nothing
// to update.
void CategorySoundsPage::initializeCatName() {
    if (!editedSubsection) return;
    if (auto* tile = editedSubsection->boundUI.get())
        if (auto* input = tile->getComponentInChildren<engine::InputField>(true))
            input->text = editedSubsection->catName;
}

void CategorySoundsPage::updateCatName(const std::string& name) {
    if (!editedSubsection) return;
    // The edit comes first because the tile takes its text from catName. The page's field shows
    // the name as passed in. A failed save is reported last, after both are updated.
    const auto r = catalogEdits::updateCatName(catalog_, *editedSubsection, name);
    if (field) field->text = name;
    initializeCatName();
    diskError::show(r);
}

// The popup's take is never thrown away by opening the popup afresh over it.
bool CategorySoundsPage::popupRecords() const {
    auto* rec = popupRecorder(changesUI);
    return rec && rec->isRecording;
}

void CategorySoundsPage::addOne() {
    // Tested before anything else, as the lines below would overwrite the popup's name while a
    // take is running.
    if (popupRecords()) return;
    // Checked before the sound is made, so a full category gets the notice and the popup stays as
    // it was.
    if (editedSubsection && limits::categoryFull(editedSubsection->questionList.size())) {
        numberOfSupportedSoundsInCategoryAddUI->setActive(true);
        return;
    }
    if (auto* input = firstInput(changesUI)) input->text = kUntitledSound;
    // The new sound is not in the category's list yet; it lives in currentQuestion until
    // saveAndCloseEditablePopUp hands it to saveSound, so closing the popup simply drops it. Its
    // clip is the default one, or null when there is none.
    auto q = std::make_shared<question>();
    q->soundName = kUntitledSound;
    q->sound = Globals::defaultAudioClip ? Globals::defaultAudioClip->sound : nullptr;
    openEditablePopUp(q);
}

void CategorySoundsPage::openEditablePopUp(std::shared_ptr<question> ques) {
    // Repeated from addOne because this is also an entry point of its own.
    if (popupRecords()) return;
    // A sound whose clip is not attached yet is not edited before it is.
    if (LoadingSoundsNotice::holdsBack(nav_.loading, std::array{ques})) return;
    // Off while the popup is open; both ways of closing it turn the music on again.
    nav_.musicOff();
    stopActiveRecorder(false);
    // Off and on again, so the popup is activated afresh even if it was already open for another
    // sound.
    changesUI->setActive(false);
    changesUI->setActive(true);
    if (auto* input = firstInput(changesUI)) {
        input->text = ques->soundName;
        input->fontSize = 20;
    }
    // The recorder starts with the sound's present clip, so a save without a new take passes that
    // same clip to saveSound. tooQuiet is reset so that an earlier take cannot decide the message
    // for this one.
    if (auto* rec = popupRecorder(changesUI)) {
        rec->soundRecorded = ques->sound;
        rec->tooQuiet = false;
    }
    currentQuestion = std::move(ques);
}

// Leaves without saving: dropping currentQuestion discards a new sound, and an existing one keeps
// its name and clip because the popup's input was never copied into it.
void CategorySoundsPage::closeEditablePopUp() {
    stopActiveRecorder(true);
    changesUI->setActive(false);
    currentQuestion.reset();
    nav_.musicOn();
}

void CategorySoundsPage::saveAndCloseEditablePopUp() {
    // A take still being recorded ends as its stop press would end it: trimmed, and not
    // played back as the popup closes.
    if (auto* rec = popupRecorder(changesUI); rec && rec->isRecording) {
        // Has to happen before soundRecorded and tooQuiet are read below, or the save would miss
        // the running take.
        rec->recordCat();
        rec->StopPlaying();
    }
    nav_.musicOn();
    stopActiveRecorder(true);
    changesUI->setActive(false);
    // A local pointer, because currentQuestion is reset before this function is done. With no
    // sound or no category the popup has closed and nothing is saved.
    std::shared_ptr<question> q = currentQuestion;
    if (!q || !editedSubsection) return;

    using catalogEdits::Outcome;
    // The popup is hidden by now, which does no harm: both lookups include inactive objects.
    auto* input = firstInput(changesUI);
    auto* rec = popupRecorder(changesUI);
    const bool tooQuiet = rec && rec->tooQuiet;
    const auto r =
        catalogEdits::saveSound(catalog_, *editedSubsection, q, input ? input->text : std::string(),
                                rec ? rec->soundRecorded : nullptr);
    // An empty field takes the name the sound holds after the save.
    if (input && input->text.empty()) input->text = q->soundName;
    // What the panel said: the recording's file first, then the saves after it.
    if (r.outcome == Outcome::writeFailed) diskError::show(kRecordingNotSaved);
    if (r.outcome == Outcome::notKept)
        tellRecordingNotKept(r.why);
    else
        diskError::show(r);

    clearSubsectionQuestions();
    // The page is rebuilt after its pause; until then the save's guards stay taken.
    editCatagory(editedSubsection,
                 ControlGuards::handOn({&Globals::globalMutex, &Globals::globalMutexStart}));
    currentQuestion.reset();
    // Thrown only after the popup is closed, the page's rebuild is scheduled and currentQuestion
    // is cleared, so the menu can go on. It also skips the usage event below.
    if (r.outcome == Outcome::writeFailed) throw std::runtime_error("SavingAudioClipsProblem");
    if (r.outcome == Outcome::nothingRecorded && nothingRecordedUI) {
        // Why: a take too quiet to keep, or none at all.
        if (auto* o = nothingRecordedUI->find("Message"))
            if (auto* t = o->getComponent<engine::Text>())
                t->text = tooQuiet ? kTooQuiet : kNothingRecorded;
        nothingRecordedUI->setActive(true);
    }
    // A failed write has already thrown, so this counts each remaining outcome except a recording
    // that was not kept.
    if (r.outcome != Outcome::notKept) usage::send(usage::add);
}

void CategorySoundsPage::remove() {
    // Both questions close first, whether or not a deletion follows.
    confirmDeleteSound->setActive(false);
    confirmPopUp_->setActive(false);
    if (!editedSubsection) return;

    auto& list = editedSubsection->questionList;
    // The choice is read from the toggle on the sound's row. A sound with no row, or a row without
    // a toggle, is not chosen.
    auto chosen = [this](const question& q) {
        auto* row = editRows_.rowOf(q);
        auto* toggle = row ? row->getComponentInChildren<engine::Toggle>(true) : nullptr;
        return toggle && toggle->isOn;
    };
    // Collected before the edit, since list is the category's own list and shrinks with it. The
    // shared pointers keep the sounds alive for the clean-up loop.
    std::vector<std::shared_ptr<question>> deleted;
    std::copy_if(list.begin(), list.end(), std::back_inserter(deleted),
                 [&](const auto& q) { return chosen(*q); });
    if (LoadingSoundsNotice::holdsBack(nav_.loading, deleted)) return;

    const auto r = catalogEdits::remove(catalog_, *editedSubsection, deleted);
    if (r.outcome == catalogEdits::Outcome::nothingChosen) return;
    for (auto& q : deleted) {
        // Rows are looked up while editRows_ still holds them, so this loop must precede
        // clearSubsectionQuestions. Resetting boundUI keeps a sound from referring to its
        // destroyed row.
        if (auto* row = editRows_.rowOf(*q)) {
            row->setActive(false);
            row->destroy();
        }
        q->boundUI.reset();
    }
    diskError::show(r);
    clearSubsectionQuestions();
    // The page is rebuilt after its pause; until then the deletion's guards stay taken.
    std::vector<engine::FlagGuard> held;
    held.push_back(ControlGuards::handOn(Globals::globalMutexStart));
    // Taken only when free. If the flag is already set, its holder releases it, and adding a
    // second guard here would clear it too early.
    if (!Globals::globalMutex) held.push_back(engine::FlagGuard::set(Globals::globalMutex));
    editCatagory(editedSubsection, std::move(held));
}

void CategorySoundsPage::askDeleteSounds() {
    confirmDeleteSound->setActive(true);
}

void CategorySoundsPage::enableconf() {
    // The recorder stays the active one, because the question may be answered by staying on the
    // page.
    stopActiveRecorder(false);
    confirmPopUp_->setActive(true);
}

void CategorySoundsPage::disableconf() {
    confirmPopUp_->setActive(false);
}

void CategorySoundsPage::nothingRecordedOff() {
    if (nothingRecordedUI) nothingRecordedUI->setActive(false);
}

void CategorySoundsPage::stopSoundIfPlaying() {
    // Both sources are silenced before the music returns, so they do not play over it; either may
    // be missing.
    if (auto* s = Globals::origionalAudioSource.get()) s->stop();
    if (auto* s = Globals::audioSource.get()) s->stop();
    nav_.musicOn();
}

// Leaves the page and gives up an open popup's changes through closeEditablePopUp, which uses
// changesUI unchecked. Rows and popup go before the categories page is shown.
void CategorySoundsPage::exitSub() {
    if (auto* s = Globals::audioSource.get()) s->stop();
    nav_.musicOn();
    clearSubsectionQuestions();
    closeEditablePopUp();
    disableconf();
    nav_.showPage(Globals::menuTab::categories);
    nav_.musicOn();
}
