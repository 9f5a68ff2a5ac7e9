// Earlier versions kept the log, the usage events and the crash reports in the data folder;
// they belong in the state folder, and the data folder keeps the documents and the sounds.
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace engine {

namespace fs = std::filesystem;

void Paths::moveOldLogs() {
    const fs::path data = persistentDataPath();
    const fs::path state = statePath();
    std::error_code ec;
    if (fs::equivalent(data, state, ec)) return;
    for (const char* name : {"soundalike.log", "soundalike.log.1", "usage-events.log",
                             "usage-events.log.1", "crash-reports"}) {
        const fs::path from = data / name, to = state / name;
        struct stat st {};
        // Only what the game itself made: a link at the name is left where it is.
        if (::lstat(from.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            continue;
        if (::lstat(to.c_str(), &st) == 0) continue; // the state folder has its own already
        if (::rename(from.c_str(), to.c_str()) != 0) {
            if (errno != EXDEV) continue;
            // Another file system: copied, then removed once the copy is whole.
            fs::copy(from, to, fs::copy_options::recursive, ec);
            if (ec) {
                fs::remove_all(to, ec);
                continue;
            }
            fs::remove_all(from, ec);
        }
        Log::info(std::string("Moved the old ") + name + " to " + state.string());
    }
}

} // namespace engine
