/*
 * Runs the game on a virtual X display of its own and drives it from outside with xdotool. The
 * constructor starts Xvfb and learns its display number, launch() starts the game there, and
 * close() or the destructor ends it. The process ids are reset once a process is reaped, so that
 * no later signal goes to a reused id.
 */
#include "Desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace {

int spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
          int stdoutFd = -1) {
    const int pid = fork();
    if (pid != 0) return pid;
    // Runs in the child, so the parent's environment stays as it was.
    for (const auto& [k, v] : env)
        setenv(k.c_str(), v.c_str(), 1);
    if (stdoutFd >= 0) dup2(stdoutFd, 1);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only if exec failed; _exit skips the exit handlers and buffers copied from the
    // parent.
    _exit(127);
}

} // namespace

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

Desktop::Desktop(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Xvfb picks a free display number and writes it to the pipe once it accepts clients.
    xvfbPid_ =
        spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
               std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
              {});
    ::close(fds[1]);
    // The parent's write end is closed by now, so if Xvfb dies without writing, read() meets end
    // of file instead of blocking, and the number stays empty.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (!number.empty()) display_ = std::atoi(number.c_str());
}

Desktop::~Desktop() {
    if (gamePid_ > 0) {
        kill(gamePid_, SIGKILL);
        waitpid(gamePid_, nullptr, 0);
    }
    if (xvfbPid_ > 0) {
        kill(xvfbPid_, SIGTERM);
        waitpid(xvfbPid_, nullptr, 0);
    }
}

bool Desktop::launch(const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env) {
    auto full = env;
    full["DISPLAY"] = display();
    std::vector<std::string> argv{SOUNDALIKE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    gamePid_ = spawn(argv, full);
    return gamePid_ > 0;
}

// Reaps the game if it has ended, which discards its exit status; a later close() then returns -1.
bool Desktop::running() {
    if (gamePid_ <= 0) return false;
    int status = 0;
    if (waitpid(gamePid_, &status, WNOHANG) == gamePid_) {
        gamePid_ = -1;
        return false;
    }
    return true;
}

int Desktop::close(std::chrono::seconds limit) {
    if (gamePid_ <= 0) return -1;
    // SDL turns the signal into the same quit request as the window's close box.
    kill(gamePid_, SIGTERM);
    int status = -1;
    const bool ended = waitFor([&] { return waitpid(gamePid_, &status, WNOHANG) == gamePid_; },
                               std::chrono::duration_cast<std::chrono::milliseconds>(limit));
    // The game is still running and keeps its id, so the destructor can kill it.
    if (!ended) return -1;
    gamePid_ = -1;
    // Death by a signal is reported as shells do: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Desktop::xdotool(const std::string& args) const {
    // Bounded: a search for a window that never opens must not hang the test.
    const std::string cmd =
        "DISPLAY=" + display() + " timeout 30 xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

void Desktop::click(float x, float y) const {
    xdotool("mousemove " + std::to_string(static_cast<int>(x)) + " " +
            std::to_string(static_cast<int>(y)) + " click 1");
}

void Desktop::parkPointer() const {
    xdotool("mousemove 0 0");
}

void Desktop::scrollDown() const {
    // Button 5 is one wheel notch down in X. The pointer is moved away again so that it hovers
    // over nothing in the middle.
    xdotool("mousemove 270 480 click 5");
    parkPointer();
}
