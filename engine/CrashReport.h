#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Local crash reports: nothing leaves the machine. Metadata live in memory (a key keeps its
// last value); every exception logged while an Engine runs writes a report with them as a
// JSON file under "{statePath}/crash-reports/" (never through a link at that name). The same
// message from the same place is reported at most 5 times per run, and the folder keeps the
// newest 100. Thread-safe.
class CrashReport {
  public:
    static void setMetadata(const std::string& key, const std::string& value);
    static std::map<std::string, std::string> metadata();
    static std::string metadataValue(const std::string& key); // "" when unset
    static void clearMetadata(); // also forgets which messages were already reported
    // Writes one report now; returns its path (empty when none was written).
    static std::filesystem::path write(const std::string& message, const std::string& detail);
    static std::filesystem::path folder();
    static void setEnabled(bool on); // default on
};

// Usage events, appended as "TIME NAME" lines (UTC, ISO 8601) to
// "{statePath}/usage-events.log", opened and rotated as the game's log is (AppendFile.h).
// Thread-safe.
class Analytics {
  public:
    static void event(const std::string& name);
    static std::filesystem::path file();
    // Names sent since the start (or the last clearEvents), oldest first.
    static std::vector<std::string> events();
    static void clearEvents();
};

} // namespace engine
