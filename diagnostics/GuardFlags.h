#pragma once
#include <array>

#include "state/Globals.h"

// The seven guard flags, by name, as crash reports and state dumps list them.
namespace guards {

struct Flag {
    const char* name;      // the member of Globals
    const char* reportKey; // its crash-report key
    bool* value;
};

inline const std::array<Flag, 7>& all() {
    static const std::array<Flag, 7> flags = {{
        {"globalMutex", "globalMutex", &Globals::globalMutex},
        {"globalMutexDelete", "globalMutexDelete", &Globals::globalMutexDelete},
        {"globalMutexTransition", "globalMutexTransition", &Globals::globalMutexTransition},
        {"globalMutexStart", "globalMutexStart", &Globals::globalMutexStart},
        {"globalMutexPlayer", "globalMutexPlayer", &Globals::globalMutexPlayer},
        {"globalMutexSound", "globalMutexSound", &Globals::globalMutexSound},
        {"isRecording", "globalIsRecording", &Globals::isRecording},
    }};
    return flags;
}

} // namespace guards
