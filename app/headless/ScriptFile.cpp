#include "app/headless/ScriptFile.h"

#include <filesystem>
#include <fstream>

#include "app/headless/ScriptRunner.h"

namespace headless {

bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    const std::string name = "the script " + excerpt(path);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = "cannot read " + name + ": " + (ec ? ec.message() : "no such file");
        return false;
    }
    // Folders, devices and pipes are refused before they are opened: /dev/zero never ends
    // and a pipe may never open.
    if (!fs::is_regular_file(status)) {
        error = name + " is not a regular file";
        return false;
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > kMaxScriptBytes) {
        error = name + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + name;
        return false;
    }
    // Read no more than the limit, even if the file grows meanwhile.
    text.assign(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (in.bad() || in.gcount() != static_cast<std::streamsize>(size)) {
        error = "reading " + name + " failed";
        return false;
    }
    if (in.peek() != std::char_traits<char>::eof()) {
        error = name + " grew while it was read";
        return false;
    }
    return true;
}

} // namespace headless
