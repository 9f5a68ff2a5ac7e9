// The `soundalike` web page's program: the game in the page's canvas, its data in /data (kept
// in the browser's storage by the page). The page may also score two sound files exactly as
// the desktop's soundalike-score does (the browser tests compare the two builds with it).
#include <emscripten.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/web/WebGame.h"
#include "tools/ScoreCommand.h"

int main() {
    setenv("SOUNDALIKE_DATA_DIR", "/data", 1);
    platform::runWebGame();
    return 0;
}

// Arguments one per line, as soundalike-score takes them; returns what it printed, the exit
// status on the first line.
extern "C" EMSCRIPTEN_KEEPALIVE const char* soundalike_score(const char* lines) {
    static std::string result;
    std::vector<std::string> args;
    std::istringstream in(lines ? lines : "");
    for (std::string line; std::getline(in, line);)
        args.push_back(line);
    std::istringstream none;
    std::ostringstream out, err;
    const int status = runScoreCommand(args, none, out, err);
    result = std::to_string(status) + "\n" + out.str() + err.str();
    return result.c_str();
}
