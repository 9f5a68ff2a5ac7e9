#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/Amplitudes.h"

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
    static inline int64_t curSoundUniqueID = 0;
    static inline int32_t settingsVersion = 1;
    static inline Accuracy accuracy = Accuracy::Standard;
    static inline Difficulty difficulty = Difficulty::Easy;

    // --- analysis tables, indexed by accuracy -----------------------------------
    static inline const std::array<int32_t, 3> spectrumSampleSizes = {1024, 1024, 1024};
    static inline const std::array<int32_t, 3> hopDistances = {512, 256, 128};

    // --- analysis hand-over --------------------------------------------------
    // Frame amplitudes of the current sound, loudest first. Replaced as a whole by
    // the original-sound analysis, never emptied under a reader.
    static inline std::shared_ptr<std::vector<Amplitudes>> originalAmpList =
        std::make_shared<std::vector<Amplitudes>>();

    // --- declared limits ---------------------------------------------------------
    static inline int32_t numRandomQuestions = 3;
    static inline int32_t maxNumCategories = 20;
    static inline int32_t maxNumQuestionsPerCategory = 50;
    static inline int32_t maxNumQuestionsPerGame = 25;
    static inline int32_t maxNameLenCategory = 15;
    static inline int32_t maxNameLenQuestion = 15;
    static inline int32_t maxNameLenPlayerName = 15;
    static inline int64_t startingLocUserAudioFiles = 100000;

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
};
