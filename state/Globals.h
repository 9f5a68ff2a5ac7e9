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

    // --- persisted settings ----------------------------------------------------
    static inline int64_t curSoundUniqueID = 0; // last identifier handed out to a user sound
    static inline int32_t settingsVersion = 1;
    static inline Accuracy accuracy = Accuracy::Standard;
    static inline Difficulty difficulty = Difficulty::Easy;

    // --- analysis tables, indexed by accuracy -----------------------------------
    static inline const std::array<int32_t, 3> spectrumSampleSizes = {1024, 1024, 1024};
    static inline const std::array<int32_t, 3> hopDistances = {512, 256, 128};

    // --- the round and the menu -------------------------------------------------
    // Recorders of the players who have recorded the current sound.
    static inline std::vector<engine::Ref<AudioRecorder>> recordingList;
    static inline State currentState = State::Start;
    static inline menuTab menuState = menuTab::main;
    static inline std::shared_ptr<question> currentQuestion;
    static inline std::shared_ptr<Subsection> currentQuiz;

    // --- audio players and recorders (weak: the scene owns them) -----------------
    static inline engine::Ref<engine::AudioSource> audioSource;
    static inline engine::Ref<engine::AudioSource> origionalAudioSource;
    static inline engine::Ref<AudioRecorder> playingAudioRecorder;
    static inline engine::Ref<AudioRecorder> activeAudioRecorder;

    static inline int32_t playerIndex = 0;
    static inline std::vector<std::shared_ptr<player>> playerList;

    // --- analysis hand-over --------------------------------------------------
    // Frame amplitudes of the current sound, loudest first. Replaced as a whole by
    // the original-sound analysis, never emptied under a reader.
    static inline std::shared_ptr<std::vector<Amplitudes>> originalAmpList =
        std::make_shared<std::vector<Amplitudes>>();
    // Set with release by the original-sound analysis after the data it guards.
    static inline std::atomic<bool> isFinishedOriginalTask{false};
    static inline std::shared_ptr<const Spectrogram> originalSoundSpectrumData;

    // --- built-in catalogs, laid out with the screens -----------------------------
    static inline engine::Ref<DefaultCatalog> defaultCat;
    static inline engine::Ref<DefaultCatalog> secretCat;

    // --- declared limits ---------------------------------------------------------
    static inline int32_t numRandomQuestions = 3;
    static inline int32_t maxNumCategories = 20;
    static inline int32_t maxNumQuestionsPerCategory = 50;
    static inline int32_t maxNumQuestionsPerGame = 25;
    static inline int32_t maxNameLenCategory = 15;
    static inline int32_t maxNameLenQuestion = 15;
    static inline int32_t maxNameLenPlayerName = 15;
    static inline int64_t startingLocUserAudioFiles = 100000;

    // --- folders -------------------------------------------------------------------
    static inline std::string persistentDataPath;
    static inline std::string dataPath;

    // --- guard flags (main thread only) ------------------------------------------
    static inline bool chooseAll = false;
    static inline bool globalMutex = false;
    static inline bool globalMutexDelete = false;
    static inline bool globalMutexTransition = false;
    static inline bool globalMutexStart = false;
    static inline bool globalMutexPlayer = false;
    static inline bool globalMutexSound = false;
    static inline bool zqVisuals = false;
    static inline bool isRecording = false;

    // --- loaded sounds, by identifier, with their reference counts ------------------
    static inline std::map<int64_t, std::shared_ptr<AudioClipFile>> audioClipDictionary;
    static inline std::shared_ptr<AudioClipFile> defaultAudioClip;      // identifier 1
    static inline std::shared_ptr<AudioClipFile> defaultEmptyAudioClip; // identifier 2

    static inline bool tutorialFinished = false;
    static inline engine::TaskHandle originalSoundTask;

    // --- scene references ---------------------------------------------------------
    static inline engine::Ref<engine::GameObject> nextPlayerUI;
    static inline std::shared_ptr<engine::AudioClip> emptySound;
    static inline bool problemLoadingSavedSounds = false;
    // User sounds whose file could not be loaded in this run: they would play silence, so no
    // game plays them (a sound recorded again gets a new identifier).
    static inline std::set<int64_t> unloadableSounds;
    static inline engine::Ref<engine::GameObject> diskErrorConfigUI;
    static inline engine::Ref<engine::Text> diskErrorConfigTextUI;

    // Called first thing at start-up: empty dictionary and lists, the first audio player of
    // the scene, the data folders, the identifier counter at its starting value.
    static void Initialize();

    // Hands out the next identifier for a user sound and saves the settings at once (through
    // saveCounter). An identifier that is in the dictionary or already has a file (or anything
    // else at its file name) is skipped. At the top of the 64-bit range the counter stays
    // there and the lowest free user identifier is handed out.
    static int64_t GenUniqueID();
    // Set by the store when it starts: saves the settings, counter included.
    static inline void (*saveCounter)() = nullptr;

    // Raises the counter to at least startingLocUserAudioFiles and the largest user
    // identifier of the catalog, so that no identifier in use is handed out again.
    static void ensureCounterAbove(const std::vector<std::shared_ptr<Subsection>>& catalog);

    // "{persistentDataPath}/sounds/{id}.wav"
    static std::string soundFilePath(int64_t uniqueID);
};
