// Two copies of the game on one data folder: the second says so and leaves the folder alone.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether some process holds the folder's lock (we try to take it ourselves).
bool lockTaken(const fs::path& dataDir) {
    const int fd = ::open((dataDir / "soundalike.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return taken;
}

class SecondCopy : public ::testing::Test {
  protected:
    TempDir work, dataDir;

    // Starts the game headless on `script` in the background; returns its process id.
    pid_t start(const std::string& script) {
        const fs::path path = work.path() / "first.txt";
        std::ofstream(path) << script;
        std::vector<std::string> args = {SOUNDALIKE_EXE, "--headless", "--script",
                                         path.string(),  "--data-dir", dataDir.path().string()};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int failed = posix_spawn(&pid, SOUNDALIKE_EXE, &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        return failed ? -1 : pid;
    }

    // Runs a copy on an inline script to its end: the exit status and what it said on stderr.
    std::pair<int, std::string> runSecond(const std::string& script) {
        std::ofstream(work.path() / "second.txt") << script;
        const std::string cmd = "'" + std::string(SOUNDALIKE_EXE) + "' --headless --script '" +
                                (work.path() / "second.txt").string() + "' --data-dir '" +
                                dataDir.path().string() + "' >/dev/null 2>'" +
                                (work.path() / "err.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(work.path() / "err.txt")};
    }
};

} // namespace

TEST_F(SecondCopy, SaysTheGameIsRunningTouchesNothingAndAKilledCopyLeavesNoLock) {
    // The first copy starts, saves its first documents and idles on the main page.
    // (The headless clock runs fast: an hour of waiting passes in about a second.)
    std::string idle;
    for (int i = 0; i < 600; ++i)
        idle += "wait 3600\n";
    const pid_t first = start(idle);
    ASSERT_GT(first, 0);
    bool ready = false;
    for (auto until = std::chrono::steady_clock::now() + 20s;
         !ready && std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(20ms))
        ready =
            fs::exists(dataDir.path() / "Catalog") && fs::exists(dataDir.path() / "GameSettings");
    ASSERT_TRUE(ready) << "the first copy did not start";
    std::this_thread::sleep_for(300ms); // its start-up saves are done
    EXPECT_TRUE(lockTaken(dataDir.path()));
    std::map<fs::path, std::string> before;
    for (const auto& f : fs::recursive_directory_iterator(dataDir.path()))
        if (f.is_regular_file()) before[f.path()] = slurp(f.path());

    // A second copy, as a double click starts it: it says why and exits before it reads or
    // writes anything in the folder (not even its log).
    const auto [status, said] = runSecond("press setMenu categories\n");
    EXPECT_EQ(status, 1);
    EXPECT_NE(said.find("already running with the data folder " + dataDir.path().string()),
              std::string::npos)
        << said;
    std::map<fs::path, std::string> after;
    for (const auto& f : fs::recursive_directory_iterator(dataDir.path()))
        if (f.is_regular_file()) after[f.path()] = slurp(f.path());
    for (const auto& [file, bytes] : after)
        EXPECT_TRUE(before.count(file) && before[file] == bytes) << file << " was touched";

    // A copy killed outright leaves no lock behind: the next start plays.
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    int waited = 0;
    ASSERT_EQ(::waitpid(first, &waited, 0), first);
    EXPECT_FALSE(lockTaken(dataDir.path()));
    const auto [again, againSaid] = runSecond("press setMenu categories\nuntil page categories\n");
    EXPECT_EQ(again, 0) << againSaid;
}
