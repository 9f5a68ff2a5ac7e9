/*
 * Compares what the running game shows and holds in memory with what it has stored, and describes
 * the first mismatch as text. broken() runs the checks one after the other; an empty string from a
 * check means that it holds, and the checks that need the menu pass when there is none. Between
 * calls the object gathers two things: exceptions, through its log subscription, and the time of
 * the last press, which the caller reports through pressed() before asking broken(). The stored
 * documents are cached as text, so an unchanged one is read and compared but not parsed again.
 */
#include "app/headless/Invariants.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "diagnostics/GuardFlags.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStoreWriter.h"
#include "menu/MainMenuManager.h"
#include "menu/QuestionUI.h"
#include "menu/SubsectionUI.h"
#include "scene/ListLayout.h"
#include "state/Globals.h"
#include "store/GameCatalog.h"
#include "store/GameSettings.h"
#include "store/SavedSoundLoader.h"

namespace headless {

namespace {

namespace fs = std::filesystem;

MainMenuManager* menuOf(engine::Engine& engine) {
    return engine.scene().component<MainMenuManager>(true);
}

bool shown(const engine::GameObject* o) {
    return o && o->activeInHierarchy();
}

// The shown rows of the lists on a page: the shown children of its list objects.
std::vector<const engine::GameObject*> shownRows(const engine::GameObject& page) {
    std::vector<const engine::GameObject*> out;
    for (auto* list : page.getComponentsInChildren<ListLayout>(false))
        for (const auto& row : list->gameObject().children())
            if (row->activeInHierarchy()) out.push_back(row.get());
    return out;
}

// Every row of the page shows a different one of `records`; `rowRecord` reads a row's record.
template <class Record, class ReadRow>
std::string rowsBelong(const engine::GameObject& page,
                       const std::vector<std::shared_ptr<Record>>& records, ReadRow rowRecord,
                       const std::string& listName) {
    // Records are compared by address, not by name: two sounds both called "Dog" may have a row
    // each, but two rows for one record fail. A record without a row is not reported, since a list
    // need not show everything it holds.
    std::set<const Record*> seen;
    for (const auto* row : shownRows(page)) {
        const Record* r = rowRecord(*row);
        if (!r) return "a row of " + page.name + " stands for nothing";
        const bool listed = std::any_of(records.begin(), records.end(),
                                        [&](const auto& rec) { return rec.get() == r; });
        if (!listed)
            return "a row of " + page.name + " stands for a record that is not in " + listName;
        if (!seen.insert(r).second)
            return "two rows of " + page.name + " stand for the same record of " + listName;
    }
    return {};
}

const question* rowQuestion(const engine::GameObject& row) {
    auto* ui = row.getComponentInChildren<QuestionUI>(true);
    // A row without the component and a row without a record both give null, which rowsBelong
    // reports as standing for nothing.
    return ui ? ui->questionRef.get() : nullptr;
}

const Subsection* rowCategory(const engine::GameObject& row) {
    auto* ui = row.getComponentInChildren<SubsectionUI>(true);
    return ui ? ui->subsec.get() : nullptr;
}

// Returns the whole text, or nothing with error set. An empty file is not an error here: it comes
// back as empty text, which the JSON parser then refuses.
std::optional<std::string> readDocument(const fs::path& path, std::string& error) {
    engine::ObjectStoreWriter::flush(); // the saves on their way to the disk are part of it
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "the document " + path.filename().string() + " is missing";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        error = "the document " + path.filename().string() + " cannot be read";
        return std::nullopt;
    }
    return text.str();
}

// Ids below this start are left out of both the file check and the reference count check.
bool isUserSound(int64_t id) {
    return id >= Globals::startingLocUserAudioFiles;
}

} // namespace

// Only the whole first word counts, with leading blanks skipped: "press Home 1" is a press, while
// "wait 5.5" and an empty line are not.
bool isPress(const std::string& line) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    return first == "press" || first == "toggle" || first == "type" || first == "select";
}

// The quiet time starts at the current game time, so flags set before the first press get their
// full allowance from here.
Invariants::Invariants(engine::Engine& engine, std::filesystem::path dataDir)
    : engine_(engine), dataDir_(std::move(dataDir)), lastPress_(engine.timeExact()) {
    logSubscription_ = engine::Log::subscribe(
        [this](engine::LogLevel level, const std::string& message, const std::string& detail) {
            if (level == engine::LogLevel::Exception)
                exceptions_.push_back(message + (detail.empty() ? "" : " (" + detail + ")"));
        },
        engine::Log::Threads::All);
}

Invariants::~Invariants() {
    // The subscribed function holds this object's address, so it must be gone before the members
    // are.
    engine::Log::unsubscribe(logSubscription_);
}

void Invariants::pressed() {
    lastPress_ = engine_.timeExact();
}

// The order decides which message is seen when several things are wrong: a logged exception comes
// ahead of the state it may have upset. Later checks do not run after a failure.
std::string Invariants::broken() {
    for (auto check :
         {&Invariants::log, &Invariants::pages, &Invariants::rows, &Invariants::records,
          &Invariants::guards, &Invariants::documents, &Invariants::dictionary})
        if (std::string what = (this->*check)(); !what.empty()) return what;
    return {};
}

// The list is never emptied, so after one logged exception every later call fails with that first
// message.
std::string Invariants::log() {
    if (exceptions_.empty()) return {};
    return "the log holds an exception: " + exceptions_.front();
}

std::string Invariants::pages() {
    auto* m = menuOf(engine_);
    if (!m) return {};
    // No page shown passes in every state. One page passes unless menuState is disabled, and two
    // or more always fail.
    std::vector<std::string> on;
    for (auto* page :
         {m->mainMenuUI, m->categoryUI, m->editCategoryUI, m->chooseCatUI, m->GameSetupUI,
          m->playerMenuUI, m->aboutMenuUI, m->settingsMenuUI, m->instructionMenuUI, m->tipsMenuUI,
          m->creditsMenuUI, m->setup.chooseQuestionsUI})
        if (shown(page)) on.push_back(page->name);
    std::string list;
    for (const auto& name : on)
        list += (list.empty() ? "" : ", ") + name;
    // While a round is on screen the menu shows no page at all.
    if (!on.empty() && Globals::menuState == Globals::menuTab::disabled)
        return "a menu page is shown while the round is on: " + list;
    if (on.size() > 1) return "more than one menu page is shown: " + list;
    return {};
}

std::string Invariants::rows() {
    auto* m = menuOf(engine_);
    if (!m) return {};
    for (auto* page : {m->categoryUI, m->chooseCatUI})
        if (shown(page))
            if (auto what = rowsBelong(*page, m->subsec, rowCategory, "the catalog"); !what.empty())
                return what;
    // Stands in when no category is being edited or no quiz exists: any row still shown on such a
    // page then fails as not belonging.
    static const std::vector<std::shared_ptr<question>> none;
    if (shown(m->editCategoryUI)) {
        const auto& list =
            m->sounds.editedSubsection ? m->sounds.editedSubsection->questionList : none;
        const std::string name =
            m->sounds.editedSubsection
                ? "the category \"" + m->sounds.editedSubsection->catName + "\""
                : "no category";
        if (auto what = rowsBelong(*m->editCategoryUI, list, rowQuestion, name); !what.empty())
            return what;
    }
    if (shown(m->setup.chooseQuestionsUI)) {
        const auto& list = Globals::currentQuiz ? Globals::currentQuiz->questionList : none;
        if (auto what =
                rowsBelong(*m->setup.chooseQuestionsUI, list, rowQuestion, "the game's sounds");
            !what.empty())
            return what;
    }
    return {};
}

std::string Invariants::records() {
    auto* m = menuOf(engine_);
    if (!m) return {};
    // Only a game's quiz shares the catalog's records; two categories never do.
    std::map<const question*, const Subsection*> owner;
    // The first category to hold a record becomes its owner. If "Animals" and "Home" hold the same
    // record, the second emplace inserts nothing, fresh is false, and it->second still names
    // "Animals". The same record twice within one category fails too.
    for (const auto& cat : m->subsec)
        for (const auto& q : cat->questionList)
            if (auto [it, fresh] = owner.emplace(q.get(), cat.get()); !fresh)
                return "the sound \"" + q->soundName + "\" is one record in the categories \"" +
                       it->second->catName + "\" and \"" + cat->catName + "\"";
    return {};
}

// Measures game time since the last press. At 6 s a flag that is still set fails, except
// isRecording, which is recognised by its address and may stay set up to 15 s.
std::string Invariants::guards() {
    const double quiet = engine_.timeExact() - lastPress_;
    for (const auto& flag : guards::all()) {
        const bool recording = flag.value == &Globals::isRecording;
        const double allowed = recording ? kRecordingSeconds : kGuardSeconds;
        if (*flag.value && quiet > allowed)
            return std::string(flag.name) + " is still set " + std::to_string(quiet) +
                   " s after the last press";
    }
    return {};
}

// Works in three steps: read both documents, parse those whose text changed, then match the stored
// user sounds against the files in the sounds folder. The last step runs on every call, because
// files can come and go while the catalog's text stays the same.
std::string Invariants::documents() {
    std::string error;
    auto settings = readDocument(dataDir_ / "GameSettings", error);
    if (!settings) return error;
    auto catalogText = readDocument(dataDir_ / "Catalog", error);
    if (!catalogText) return error;
    // A document is parsed again only when it changed since it last parsed.
    if (settings != settingsText_) {
        try {
            (void)nlohmann::json::parse(*settings).get<GameSettings>();
        } catch (const std::exception& e) {
            return std::string("the document GameSettings does not parse: ") + e.what();
        }
        // The text is remembered only after it parsed, so a broken document is parsed and reported
        // again on the next call.
        settingsText_ = std::move(settings);
    }
    if (catalogText != catalogText_) {
        GameCatalog catalog;
        try {
            catalog = nlohmann::json::parse(*catalogText).get<GameCatalog>();
        } catch (const std::exception& e) {
            return std::string("the document Catalog does not parse: ") + e.what();
        }
        // The old list is dropped only once the new catalog has parsed, and is then rebuilt from
        // its user sounds alone.
        storedSounds_.clear();
        for (const auto& cat : catalog.catalogGame)
            for (const auto& q : cat.questionList)
                if (isUserSound(q.uniqueID)) storedSounds_.emplace(q.uniqueID, q.soundName);
        catalogText_ = std::move(catalogText);
    }
    // Every stored user sound has its file; every file is a stored user sound.
    for (const auto& [id, name] : storedSounds_) {
        std::error_code ec;
        if (!fs::is_regular_file(dataDir_ / "sounds" / (std::to_string(id) + ".wav"), ec))
            return "the stored sound \"" + name + "\" (" + std::to_string(id) + ") has no file";
    }
    std::error_code ec;
    // If the folder cannot be opened, the error code leaves the loop empty, so a missing sounds
    // folder passes as long as no user sound is stored.
    for (const auto& entry : fs::directory_iterator(dataDir_ / "sounds", ec)) {
        const fs::path name = entry.path().filename();
        // The name has to be a whole number followed by .wav: "12.wav" gives 12, while "12a.wav"
        // stops after 2 of 3 characters and goes back to -1, as does a number too large for the
        // type.
        int64_t id = -1;
        if (name.extension() == ".wav") {
            try {
                size_t used = 0;
                id = std::stoll(name.stem().string(), &used);
                if (used != name.stem().string().size()) id = -1;
            } catch (const std::exception&) {
                id = -1;
            }
        }
        if (!storedSounds_.count(id))
            return "the file sounds/" + name.string() + " belongs to no stored sound";
    }
    return {};
}

std::string Invariants::dictionary() {
    auto* m = menuOf(engine_);
    // While the stored sounds load, their entries are still being made.
    if (!m || SavedSoundLoader::loading()) return {};
    // Counts how many catalog records use each id; a category's records are counted one by one, so
    // an id found in two records needs a reference count of 2.
    std::map<int64_t, int> uses;
    for (const auto& cat : m->subsec)
        for (const auto& q : cat->questionList)
            ++uses[q->uniqueID];
    for (const auto& [id, entry] : Globals::audioClipDictionary) {
        if (!isUserSound(id)) continue;
        // An empty entry counts as 0, and uses[id] gives 0 for an id that no record has, so an
        // entry nobody uses passes only when its count is 0.
        const int count = entry ? entry->referenceCount : 0;
        if (count != uses[id])
            return "the sound " + std::to_string(id) + " is counted " + std::to_string(count) +
                   " times in the dictionary but used by " + std::to_string(uses[id]) + " records";
    }
    return {};
}

} // namespace headless
