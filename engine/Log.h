#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error, Exception };
const char* levelName(LogLevel l); // "debug", "info", "warning", "error", "exception"

// A log file past this size is moved to "NAME.1" when it is next opened.
inline constexpr std::uintmax_t kMaxLogBytes = 4u << 20;

// The application log. Every entry goes to the console sink (stderr, from the console level
// up) and to the file sink when one is open. Subscribers are called on the main thread:
// entries logged on the main thread reach them at once (an entry logged by a subscriber is
// delivered after the current one); entries logged by other threads reach only subscribers
// that asked for Threads::All, at the next Engine frame. An exception entry also writes a
// crash report (CrashReport.h) after the subscribers have run.
class Log {
  public:
    using Subscriber =
        std::function<void(LogLevel level, const std::string& message, const std::string& detail)>;
    enum class Threads { MainOnly, All };

    static void debug(std::string message) { write(LogLevel::Debug, std::move(message)); }
    static void info(std::string message) { write(LogLevel::Info, std::move(message)); }
    static void warning(std::string message) { write(LogLevel::Warning, std::move(message)); }
    static void error(std::string message) { write(LogLevel::Error, std::move(message)); }
    // An escaped error; detail says where it was caught.
    static void exception(std::string message, std::string detail = {}) {
        write(LogLevel::Exception, std::move(message), std::move(detail));
    }
    static void write(LogLevel level, std::string message, std::string detail = {});

    // Returns an id for unsubscribe().
    static int subscribe(Subscriber s, Threads from = Threads::MainOnly);
    static void unsubscribe(int id);

    static void setConsoleLevel(LogLevel lowest); // default Info
    static void setConsoleEnabled(bool on);
    // Appends to the file (creating its folder); a file past kMaxLogBytes is first moved to
    // "NAME.1". A link or anything but a regular file at the name is refused: false (and a
    // warning on the console) when it cannot be opened.
    static bool openFile(const std::filesystem::path& path);
    static void closeFile();

    // The thread whose entries reach subscribers at once (the Engine sets it).
    static void setMainThread();
    static bool onMainThread();
    // Delivers queued entries of other threads to Threads::All subscribers (main thread).
    static void dispatchPending();
};

} // namespace engine
