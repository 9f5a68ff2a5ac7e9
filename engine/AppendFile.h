#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// A log file opened for appending the way the documents are opened: a link planted at its
// name is not followed, and anything but a regular file there (a FIFO, a device, a folder) is
// refused without blocking. A file past maxBytes is first moved to "NAME.1" (one earlier file
// is kept), so that it never grows without bound. Not thread-safe: its owner locks.
class AppendFile {
  public:
    AppendFile() = default;
    ~AppendFile() { close(); }
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Creates the file's folder when missing. False with the reason in error when the file
    // cannot be opened.
    bool open(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& error);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    // Appends all of text; a failed write is dropped (a log must never stop the game).
    void write(std::string_view text);

  private:
    int fd_ = -1;
};

} // namespace engine
