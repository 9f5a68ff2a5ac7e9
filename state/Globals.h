#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/TaskPool.h"
#include "state/Amplitudes.h"
#include "state/Spectrogram.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
class Text;
} // namespace engine
class AudioClipFile;
class AudioRecorder;
class DefaultCatalog;
class Subsection;
class player;
class question;

// The one process-wide store of the game: never instantiated, every member static.
class Globals {
  public:
    Globals() = delete;

    enum class Accuracy : int32_t { Basic = 0, Standard = 1, Detailed = 2 };
    enum class Difficulty : int32_t { Easy = 0, Medium = 1, Hard = 2 };
    enum class State : int32_t {
        Start = 0,
        SoundTransition = 1,
        PlayerTransition = 2,
        FFTAnalysisTransition = 3,
        PlayerInput = 4,
        currentResults = 5,
        endResults = 6
    };
    enum class menuTab : int32_t {
        main = 0,
        categories = 1,
        editCategory = 2,
        chooseCat = 3,
        GameSetup = 4,
        disabled = 5,
        playerMenu = 6,
        help = 7,
        settings = 8,
        credits = 9,
        instruction = 10,
        tips = 11,
        playerNum = 12,
        toRandom = 13
    };

    // Declared names of the enumeration values, as crash reports print them.
    // A value outside its enumeration yields its number as text.
    static std::string nameOf(Accuracy v);
    static std::string nameOf(Difficulty v);
    static std::string nameOf(State v);
    static std::string nameOf(menuTab v);

    // --- analysis tables, indexed by accuracy -----------------------------------
    static inline const std::array<int32_t, 3> spectrumSampleSizes = {1024, 1024, 1024};
    static inline const std::array<int32_t, 3> hopDistances = {512, 256, 128};

  private:
    // Every member that a run changes, with its value at program start: the one place of
    // these values, so that Reset() restores them all. Each is reached by its own name below.
    struct RunState {
        // --- persisted settings ------------------------------------------------
        int64_t curSoundUniqueID = 0; // last identifier handed out to a user sound
        int32_t settingsVersion = 1;
        Accuracy accuracy = Accuracy::Standard;
        Difficulty difficulty = Difficulty::Easy;

        // --- the round and the menu ---------------------------------------------
        // Recorders of the players who have recorded the current sound.
        std::vector<engine::Ref<AudioRecorder>> recordingList;
        State currentState = State::Start;
        menuTab menuState = menuTab::main;
        std::shared_ptr<question> currentQuestion;
        std::shared_ptr<Subsection> currentQuiz;

        // --- audio players and recorders (weak: the scene owns them) -------------
        engine::Ref<engine::AudioSource> audioSource;
        engine::Ref<engine::AudioSource> origionalAudioSource;
        engine::Ref<AudioRecorder> playingAudioRecorder;
        engine::Ref<AudioRecorder> activeAudioRecorder;

        int32_t playerIndex = 0;
        std::vector<std::shared_ptr<player>> playerList;

        // --- analysis hand-over ----------------------------------------------------
        // Frame amplitudes of the current sound, loudest first. Replaced as a whole by
        // the original-sound analysis, never emptied under a reader.
        std::shared_ptr<std::vector<Amplitudes>> originalAmpList =
            std::make_shared<std::vector<Amplitudes>>();
        // Set with release by the original-sound analysis after the data it guards.
        std::atomic<bool> isFinishedOriginalTask{false};
        std::shared_ptr<const Spectrogram> originalSoundSpectrumData;

        // --- built-in catalogs, laid out with the screens ---------------------------
        engine::Ref<DefaultCatalog> defaultCat;
        engine::Ref<DefaultCatalog> secretCat;

        // --- declared limits ---------------------------------------------------------
        // The caps that the catalog's edits and the game set-up apply are in
        // store/CatalogLimits.h; these are declared with the shared state and read by none.
        int32_t numRandomQuestions = 3;
        int32_t maxNumCategories = 20;
        int32_t maxNumQuestionsPerCategory = 50;
        int32_t maxNumQuestionsPerGame = 25;
        int32_t maxNameLenCategory = 15;
        int32_t maxNameLenQuestion = 15;
        int32_t maxNameLenPlayerName = 15;
        int64_t startingLocUserAudioFiles = 100000;

        // --- folders -------------------------------------------------------------------
        std::string persistentDataPath;
        std::string dataPath;

        // --- guard flags (main thread only) ------------------------------------------
        bool chooseAll = false;
        bool globalMutex = false;
        bool globalMutexDelete = false;
        bool globalMutexTransition = false;
        bool globalMutexStart = false;
        bool globalMutexPlayer = false;
        bool globalMutexSound = false;
        bool zqVisuals = false;
        bool isRecording = false;

        // --- loaded sounds, by identifier, with their reference counts ------------------
        std::map<int64_t, std::shared_ptr<AudioClipFile>> audioClipDictionary;
        std::shared_ptr<AudioClipFile> defaultAudioClip;      // identifier 1
        std::shared_ptr<AudioClipFile> defaultEmptyAudioClip; // identifier 2

        bool tutorialFinished = false;
        engine::TaskHandle originalSoundTask;

        // --- scene references ---------------------------------------------------------
        engine::Ref<engine::GameObject> nextPlayerUI;
        std::shared_ptr<engine::AudioClip> emptySound;
        bool problemLoadingSavedSounds = false;
        // User sounds whose file could not be loaded in this run: they would play silence, so
        // no game plays them (a sound recorded again gets a new identifier).
        std::set<int64_t> unloadableSounds;
        engine::Ref<engine::GameObject> diskErrorConfigUI;
        engine::Ref<engine::Text> diskErrorConfigTextUI;

        // Set by the store when it starts: saves the settings, counter included.
        void (*saveCounter)() = nullptr;
        // Set where the game starts: shows a disk error that no caller shows (one found on the
        // writer thread or at the start, or of a save whose result nobody else reads).
        void (*tellDiskError)(const std::string& why) = nullptr;
    };
    static RunState run_; // defined below, once the class is complete

  public:
    static inline int64_t& curSoundUniqueID = run_.curSoundUniqueID;
    static inline int32_t& settingsVersion = run_.settingsVersion;
    static inline Accuracy& accuracy = run_.accuracy;
    static inline Difficulty& difficulty = run_.difficulty;
    static inline std::vector<engine::Ref<AudioRecorder>>& recordingList = run_.recordingList;
    static inline State& currentState = run_.currentState;
    static inline menuTab& menuState = run_.menuState;
    static inline std::shared_ptr<question>& currentQuestion = run_.currentQuestion;
    static inline std::shared_ptr<Subsection>& currentQuiz = run_.currentQuiz;
    static inline engine::Ref<engine::AudioSource>& audioSource = run_.audioSource;
    static inline engine::Ref<engine::AudioSource>& origionalAudioSource =
        run_.origionalAudioSource;
    static inline engine::Ref<AudioRecorder>& playingAudioRecorder = run_.playingAudioRecorder;
    static inline engine::Ref<AudioRecorder>& activeAudioRecorder = run_.activeAudioRecorder;
    static inline int32_t& playerIndex = run_.playerIndex;
    static inline std::vector<std::shared_ptr<player>>& playerList = run_.playerList;
    static inline std::shared_ptr<std::vector<Amplitudes>>& originalAmpList = run_.originalAmpList;
    static inline std::atomic<bool>& isFinishedOriginalTask = run_.isFinishedOriginalTask;
    static inline std::shared_ptr<const Spectrogram>& originalSoundSpectrumData =
        run_.originalSoundSpectrumData;
    static inline engine::Ref<DefaultCatalog>& defaultCat = run_.defaultCat;
    static inline engine::Ref<DefaultCatalog>& secretCat = run_.secretCat;
    static inline int32_t& numRandomQuestions = run_.numRandomQuestions;
    static inline int32_t& maxNumCategories = run_.maxNumCategories;
    static inline int32_t& maxNumQuestionsPerCategory = run_.maxNumQuestionsPerCategory;
    static inline int32_t& maxNumQuestionsPerGame = run_.maxNumQuestionsPerGame;
    static inline int32_t& maxNameLenCategory = run_.maxNameLenCategory;
    static inline int32_t& maxNameLenQuestion = run_.maxNameLenQuestion;
    static inline int32_t& maxNameLenPlayerName = run_.maxNameLenPlayerName;
    static inline int64_t& startingLocUserAudioFiles = run_.startingLocUserAudioFiles;
    static inline std::string& persistentDataPath = run_.persistentDataPath;
    static inline std::string& dataPath = run_.dataPath;
    static inline bool& chooseAll = run_.chooseAll;
    static inline bool& globalMutex = run_.globalMutex;
    static inline bool& globalMutexDelete = run_.globalMutexDelete;
    static inline bool& globalMutexTransition = run_.globalMutexTransition;
    static inline bool& globalMutexStart = run_.globalMutexStart;
    static inline bool& globalMutexPlayer = run_.globalMutexPlayer;
    static inline bool& globalMutexSound = run_.globalMutexSound;
    static inline bool& zqVisuals = run_.zqVisuals;
    static inline bool& isRecording = run_.isRecording;
    static inline std::map<int64_t, std::shared_ptr<AudioClipFile>>& audioClipDictionary =
        run_.audioClipDictionary;
    static inline std::shared_ptr<AudioClipFile>& defaultAudioClip = run_.defaultAudioClip;
    static inline std::shared_ptr<AudioClipFile>& defaultEmptyAudioClip =
        run_.defaultEmptyAudioClip;
    static inline bool& tutorialFinished = run_.tutorialFinished;
    static inline engine::TaskHandle& originalSoundTask = run_.originalSoundTask;
    static inline engine::Ref<engine::GameObject>& nextPlayerUI = run_.nextPlayerUI;
    static inline std::shared_ptr<engine::AudioClip>& emptySound = run_.emptySound;
    static inline bool& problemLoadingSavedSounds = run_.problemLoadingSavedSounds;
    static inline std::set<int64_t>& unloadableSounds = run_.unloadableSounds;
    static inline engine::Ref<engine::GameObject>& diskErrorConfigUI = run_.diskErrorConfigUI;
    static inline engine::Ref<engine::Text>& diskErrorConfigTextUI = run_.diskErrorConfigTextUI;
    static inline void (*&saveCounter)() = run_.saveCounter;
    static inline void (*&tellDiskError)(const std::string&) = run_.tellDiskError;

    // Puts every member above back to its value at program start (what a new run finds).
    // Main thread, with no task of the game's running.
    static void Reset();

    // Called first thing at start-up: empty dictionary and lists, the first audio player of
    // the scene, the data folders, the identifier counter at its starting value.
    static void Initialize();

    // Hands out the next identifier for a user sound and saves the settings at once (through
    // saveCounter). An identifier that is in the dictionary or already has a file (or anything
    // else at its file name) is skipped. At the top of the 64-bit range the counter stays
    // there and the lowest free user identifier is handed out.
    static int64_t GenUniqueID();

    // Raises the counter to at least startingLocUserAudioFiles and the largest user
    // identifier of the catalog, so that no identifier in use is handed out again.
    static void ensureCounterAbove(const std::vector<std::shared_ptr<Subsection>>& catalog);

    // "{persistentDataPath}/sounds/{id}.wav"
    static std::string soundFilePath(int64_t uniqueID);
};

inline Globals::RunState Globals::run_;
