// The `soundalike` command: the game in a window, or headless for scripts.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/headless/Headless.h"
#include "engine/Paths.h"
#include "engine/ProgramOutput.h"
#include "platform/sdl/GameApp.h"

namespace {
int run(int argc, char** argv) {
    const CommandLine cl = CommandLine::parse(argc, argv);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "soundalike: %s\nTry 'soundalike --help' for more information.\n",
                     cl.error.c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (cl.version) {
        std::fputs(engine::versionText("soundalike").c_str(), stdout);
        return 0;
    }
    if (!cl.dataDir.empty()) setenv("SOUNDALIKE_DATA_DIR", cl.dataDir.c_str(), 1);
    if (cl.headless) {
        // The headless runner reads the options that follow --headless.
        std::vector<std::string> args = {argv[0]};
        args.insert(args.end(), cl.headlessArgs.begin(), cl.headlessArgs.end());
        // A --data-dir before --headless counts as if it came after it.
        if (!cl.dataDir.empty()) args.insert(args.begin() + 1, {"--data-dir", cl.dataDir});
        std::vector<char*> headlessArgv;
        for (auto& a : args)
            headlessArgv.push_back(a.data());
        headlessArgv.push_back(nullptr);
        return runHeadless(static_cast<int>(args.size()), headlessArgv.data());
    }
    if (cl.listDevices) return platform::listAudioDevices();
    platform::GameOptions options;
    options.fullscreen = cl.fullscreen;
    options.screenshotDir = cl.screenshotDir;
    options.uiMapFile = cl.uiMapFile;
    options.statsFile = cl.statsFile;
    return platform::runGame(options);
}
} // namespace

int main(int argc, char** argv) {
    // A help text or a dump that did not reach its reader is a failure, not a success.
    return engine::checkedExitStatus("soundalike", run(argc, argv));
}
