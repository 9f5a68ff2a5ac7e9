// The edit page of one category: its sound rows, the sound popup and deleting sounds.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "audio/AudioRecorder.h"
#include "audio/SaveWav.h"
#include "audio/WavData.h"
#include "diagnostics/UsageEvents.h"
#include "engine/CrashReport.h"
#include "menu/CatalogLimits.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MainMenuManager.h"
#include "menu/QuestionUI.h"
#include "store/GameState.h"

namespace {

constexpr const char* kUntitledSound = "Untitled Sound";
constexpr const char* kRecordingNotSaved =
    "Your recording could not be saved. Free some space on the device and record it again.";
constexpr const char* kNothingRecorded = "Nothing was recorded: the sound keeps the clip it had.";
constexpr const char* kTooQuiet = "Too quiet \u2014 hold the microphone closer and try again. The "
                                  "sound keeps the clip it had.";
constexpr const char* kRecordingNotKept =
    "Your recording was not kept, because the catalog could not be saved with it.";

engine::InputField* firstInput(engine::GameObject* panel) {
    return panel ? panel->getComponentInChildren<engine::InputField>(true) : nullptr;
}

AudioRecorder* popupRecorder(engine::GameObject* panel) {
    return panel ? panel->getComponentInChildren<AudioRecorder>(true) : nullptr;
}

void stopActiveRecorder(bool forget) {
    if (auto* r = Globals::activeAudioRecorder.get()) {
        r->StopPlaying();
        if (forget) Globals::activeAudioRecorder.reset();
    }
}

// A take that holds no sound: no clip at all, the silent empty sound, or nothing louder
// than the trimming's silence level (what is left of a silent capture).
bool holdsNoSound(const std::shared_ptr<engine::AudioClip>& take) {
    if (!take || take == Globals::emptySound || take->samples() == 0) return true;
    const auto& data = take->data();
    return std::none_of(data.begin(), data.end(),
                        [](float v) { return std::abs(v) > wav::kSilenceThreshold; });
}

// The disk-error panel already says why the catalog was not saved; it adds what that cost.
void tellRecordingNotKept() {
    auto* label = Globals::diskErrorConfigTextUI.get();
    const std::string why = label ? label->text : std::string();
    GameState().SaveErrorConfig(why.empty() ? kRecordingNotKept : why + " " + kRecordingNotKept);
}

} // namespace

// The tile's press took both guards; the page's wait releases them.
void MainMenuManager::editCatagory(std::shared_ptr<Subsection> curSubsec) {
    std::vector<engine::FlagGuard> held;
    held.emplace_back(Globals::globalMutex);
    held.emplace_back(Globals::globalMutexStart);
    editCatagory(std::move(curSubsec), std::move(held));
}

void MainMenuManager::editCatagory(std::shared_ptr<Subsection> curSubsec,
                                   std::vector<engine::FlagGuard> held) {
    musicOn();
    editedSubsection = std::move(curSubsec);
    clearSubsectionQuestions();
    Globals::menuState = Globals::menuTab::editCategory;
    changePageLater(*this, waitCat(std::move(held)));
}

// A page's rows are built anew: the rows it showed before go first.
void MainMenuManager::showEditCategoryPage() {
    if (editCategoryUI) setCategoryList();
}

void MainMenuManager::setCategoryList() {
    editCategoryUI->setActive(true);
    field = firstInput(editCategoryUI);
    if (field && editedSubsection) {
        field->text = editedSubsection->catName;
        field->fontSize = 40;
    }
    if (auto* t = templateOf(editCategoryUI); t && editedSubsection)
        buildSoundRows(editedSubsection->questionList, *t, editRows_);
}

void MainMenuManager::clearSubsectionQuestions() {
    editRows_.clear();
}

// The popup's take is never thrown away by opening the popup afresh over it.
bool MainMenuManager::popupRecords() const {
    auto* rec = popupRecorder(changesUI);
    return rec && rec->isRecording;
}

void MainMenuManager::addOne() {
    if (Globals::globalMutex || popupRecords()) return;
    engine::FlagGuard guard = engine::FlagGuard::set(Globals::globalMutex);
    if (editedSubsection && limits::categoryFull(editedSubsection->questionList.size())) {
        numberOfSupportedSoundsInCategoryAddUI->setActive(true);
        return;
    }
    if (auto* input = firstInput(changesUI)) input->text = kUntitledSound;
    auto q = std::make_shared<question>();
    q->soundName = kUntitledSound;
    q->sound = Globals::defaultAudioClip ? Globals::defaultAudioClip->sound : nullptr;
    openEditablePopUp(q);
}

void MainMenuManager::openEditablePopUp(std::shared_ptr<question> ques) {
    if (popupRecords()) return;
    // A sound whose clip is not attached yet is not edited before it is.
    if (LoadingSoundsNotice::holdsBack(std::array{ques})) return;
    musicOff();
    stopActiveRecorder(false);
    changesUI->setActive(false);
    changesUI->setActive(true);
    if (auto* input = firstInput(changesUI)) {
        input->text = ques->soundName;
        input->fontSize = 20;
    }
    if (auto* rec = popupRecorder(changesUI)) {
        rec->soundRecorded = ques->sound;
        rec->tooQuiet = false;
    }
    currentQuestion = std::move(ques);
}

void MainMenuManager::closeEditablePopUp() {
    stopActiveRecorder(true);
    changesUI->setActive(false);
    currentQuestion.reset();
    musicOn();
}

void MainMenuManager::saveAndCloseEditablePopUp() {
    if (Globals::globalMutex) return;
    engine::FlagGuard mutex = engine::FlagGuard::set(Globals::globalMutex);
    if (Globals::globalMutexStart) return;
    engine::FlagGuard start = engine::FlagGuard::set(Globals::globalMutexStart);
    if (Globals::globalMutexSound) return;
    engine::FlagGuard sound = engine::FlagGuard::set(Globals::globalMutexSound);

    // A take still being recorded ends as its stop press would end it: trimmed, and not
    // played back as the popup closes.
    if (auto* rec = popupRecorder(changesUI); rec && rec->isRecording) {
        rec->recordCat();
        rec->StopPlaying();
    }
    musicOn();
    stopActiveRecorder(true);
    changesUI->setActive(false);
    std::shared_ptr<question> q = currentQuestion;
    if (!q || !editedSubsection) return;

    auto* input = firstInput(changesUI);
    if (input && !input->text.empty()) {
        q->soundName = input->text;
    } else {
        q->soundName = kUntitledSound;
        if (input) input->text = kUntitledSound;
    }

    auto& list = editedSubsection->questionList;
    const bool isNew = std::find(list.begin(), list.end(), q) == list.end();
    const int64_t previousId = q->uniqueID;
    auto* rec = popupRecorder(changesUI);
    std::shared_ptr<engine::AudioClip> take = rec ? rec->soundRecorded : nullptr;
    const auto placeholder = Globals::defaultAudioClip ? Globals::defaultAudioClip->sound : nullptr;

    bool nothingRecorded = false;
    const bool tooQuiet = rec && rec->tooQuiet;
    bool written = true;
    bool newFile = false;
    bool notKept = false;
    const auto previousSound = q->sound;
    if (!isNew && take == q->sound) {
        // Only renamed: the sound keeps its identifier and its file.
    } else if (take != placeholder && holdsNoSound(take)) {
        nothingRecorded = true;
        if (isNew) {
            q->sound = placeholder;
            Globals::defaultAudioClip->referenceCount += 1;
            q->uniqueID = Globals::defaultAudioClip->uniqueID;
        }
    } else if (take == placeholder) {
        q->sound = placeholder;
        Globals::defaultAudioClip->referenceCount += 1;
        q->uniqueID = Globals::defaultAudioClip->uniqueID;
    } else if (GameState::CatalogHeld()) {
        // No catalog of this run can be stored, so no stored catalog would list the file.
        notKept = true;
    } else {
        const int64_t id = Globals::GenUniqueID();
        written = SaveWav::Save2(std::to_string(id), take);
        if (written) {
            q->sound = take;
            q->uniqueID = id;
            addAudioClipToDictionary(*q);
            newFile = true;
        } else {
            engine::CrashReport::setMetadata("SavingAudioClip",
                                             q->soundName + "-" + std::to_string(id));
            GameState().SaveErrorConfig(kRecordingNotSaved);
        }
    }

    // A new sound enters the catalog only with a sound that exists on disk or in the game.
    const bool enters = isNew && written && !notKept;
    if (enters) list.insert(list.begin(), q);

    GameState().SaveGameSettings();
    const bool saved = GameState().SaveCatalog(subsec);
    if (saved && q->uniqueID != previousId) GameState().DeleteAudioFile(previousId);
    if (!saved && newFile) {
        // The stored catalog does not list the new file: it goes, and the sound is what the
        // stored catalog holds (a re-recorded sound keeps its previous recording).
        GameState().DeleteAudioFile(q->uniqueID);
        q->uniqueID = previousId;
        q->sound = previousSound;
        if (enters) list.erase(list.begin());
        notKept = true;
    }
    if (notKept) tellRecordingNotKept();

    clearSubsectionQuestions();
    // The page is rebuilt after its pause; until then the save's guards stay taken.
    std::vector<engine::FlagGuard> held;
    held.push_back(std::move(mutex));
    held.push_back(std::move(start));
    editCatagory(editedSubsection, std::move(held));
    currentQuestion.reset();
    if (!written) throw std::runtime_error("SavingAudioClipsProblem");
    if (nothingRecorded && nothingRecordedUI) {
        // Why: a take too quiet to keep, or none at all.
        if (auto* o = nothingRecordedUI->find("Message"))
            if (auto* t = o->getComponent<engine::Text>())
                t->text = tooQuiet ? kTooQuiet : kNothingRecorded;
        nothingRecordedUI->setActive(true);
    }
    if (!notKept) usage::send(usage::add);
}

void MainMenuManager::addAudioClipToDictionary(const question& sound) {
    auto entry = std::make_shared<AudioClipFile>();
    entry->uniqueID = sound.uniqueID;
    entry->sound = sound.sound;
    entry->referenceCount = 1;
    if (!Globals::audioClipDictionary.emplace(sound.uniqueID, entry).second)
        throw std::logic_error("addAudioClipToDictionary: identifier already present " +
                               std::to_string(sound.uniqueID));
}

void MainMenuManager::remove() {
    if (Globals::globalMutexStart) return;
    engine::FlagGuard start = engine::FlagGuard::set(Globals::globalMutexStart);
    if (Globals::globalMutexSound) return;
    engine::FlagGuard sound = engine::FlagGuard::set(Globals::globalMutexSound);
    confirmDeleteSound->setActive(false);
    confirmPopUp->setActive(false);
    if (!editedSubsection) return;

    auto& list = editedSubsection->questionList;
    auto chosen = [this](const question& q) {
        auto* row = editRows_.rowOf(q);
        auto* toggle = row ? row->getComponentInChildren<engine::Toggle>(true) : nullptr;
        return toggle && toggle->isOn;
    };
    std::vector<std::shared_ptr<question>> deleted;
    std::copy_if(list.begin(), list.end(), std::back_inserter(deleted),
                 [&](const auto& q) { return chosen(*q); });
    if (LoadingSoundsNotice::holdsBack(deleted)) return;

    std::vector<int64_t> ids;
    int removed = 0;
    for (size_t i = list.size(); i-- > 0;) {
        auto* row = editRows_.rowOf(*list[i]);
        if (!chosen(*list[i])) continue;
        if (list[i]->uniqueID >= Globals::startingLocUserAudioFiles)
            ids.push_back(list[i]->uniqueID);
        row->setActive(false);
        row->destroy();
        list[i]->boundUI.reset();
        list.erase(list.begin() + static_cast<long>(i));
        ++removed;
    }
    if (removed == 0) return;
    // The files go only once the catalog without them is saved.
    if (GameState().SaveCatalog(subsec))
        for (int64_t id : ids)
            GameState().DeleteAudioFile(id);
    clearSubsectionQuestions();
    // The page is rebuilt after its pause; until then the deletion's guards stay taken.
    std::vector<engine::FlagGuard> held;
    held.push_back(std::move(start));
    if (!Globals::globalMutex) held.push_back(engine::FlagGuard::set(Globals::globalMutex));
    editCatagory(editedSubsection, std::move(held));
}

void MainMenuManager::askDeleteSounds() {
    confirmDeleteSound->setActive(true);
}

void MainMenuManager::enableconf() {
    stopActiveRecorder(false);
    confirmPopUp->setActive(true);
}

void MainMenuManager::disableconf() {
    confirmPopUp->setActive(false);
}

void MainMenuManager::nothingRecordedOff() {
    if (nothingRecordedUI) nothingRecordedUI->setActive(false);
}

void MainMenuManager::stopSoundIfPlaying() {
    if (auto* s = Globals::origionalAudioSource.get()) s->stop();
    if (auto* s = Globals::audioSource.get()) s->stop();
    musicOn();
}

void MainMenuManager::exitSub() {
    if (Globals::globalMutexStart) return;
    engine::FlagGuard start = engine::FlagGuard::set(Globals::globalMutexStart);
    if (Globals::globalMutexSound) return;
    engine::FlagGuard sound = engine::FlagGuard::set(Globals::globalMutexSound);
    if (auto* s = Globals::audioSource.get()) s->stop();
    musicOn();
    clearSubsectionQuestions();
    closeEditablePopUp();
    disableconf();
    showPage(Globals::menuTab::categories);
    musicOn();
}
