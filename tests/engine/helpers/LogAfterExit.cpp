// log_after_exit FILE: logs into FILE once from main and once from an exit handler that runs
// after the statics made in main are destroyed (it is registered before any of them exists),
// as a detached thread's entry would arrive while the process exits.
#include <cstdlib>

#include "engine/Log.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::atexit([] { engine::Log::error("logged after main returned"); });
    if (!engine::Log::openFile(argv[1])) return 1;
    engine::Log::error("logged in main");
    return 0;
}
