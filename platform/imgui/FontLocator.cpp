/*
 * Finds font files by exact name in an ordered list of folders. fontSearchFolders builds the list
 * without checking that the folders exist; findFont and findIconFont try each name and folder
 * through findIn, which looks directly in the folder before walking its sub-folders. Nothing is
 * cached, so each call reads the disk again.
 */
#include "platform/imgui/FontLocator.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "engine/Paths.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::optional<fs::path> findIn(const fs::path& folder, const std::string& file) {
    std::error_code ec;
    if (fs::is_regular_file(folder / file, ec)) return folder / file;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    // Distributions file fonts under family folders (truetype/dejavu, opentype/noto...).
    auto it =
        fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
    // A read error ends the walk through ec instead of throwing, and the folder then counts as not
    // holding the file.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Entries directly in the folder have depth 0, so a file is found at most three
        // sub-folders down, as in a/b/c/name.
        if (it.depth() > 3) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().filename() == file && it->is_regular_file(ec)) return it->path();
    }
    return std::nullopt;
}

} // namespace

std::vector<fs::path> fontSearchFolders() {
    std::vector<fs::path> folders;
    if (const char* own = std::getenv("SOUNDALIKE_FONT_DIR"); own && *own)
        folders.emplace_back(own);
    folders.emplace_back(engine::Paths::dataPath() / "fonts");
    std::istringstream dirs(envOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty()) folders.push_back(fs::path(dir) / "fonts");
    folders.emplace_back("/usr/share/fonts");
    return folders;
}

std::optional<fs::path> findFont(const std::vector<fs::path>& folders, bool bold) {
    const std::vector<std::string> wanted =
        bold ? std::vector<std::string>{"DejaVuSans-Bold.ttf", "NotoSans-Bold.ttf"}
             : std::vector<std::string>{"DejaVuSans.ttf", "NotoSans-Regular.ttf"};
    // The name is the outer loop, so the first name in the last folder wins over the second name
    // in the first folder.
    for (const auto& file : wanted)
        for (const auto& folder : folders)
            if (auto found = findIn(folder, file)) return found;
    return std::nullopt;
}

std::optional<fs::path> findIconFont(const std::vector<fs::path>& folders) {
    for (const char* file : {"fontawesome-webfont.ttf", "FontAwesome.otf"})
        for (const auto& folder : folders)
            if (auto found = findIn(folder, file)) return found;
    return std::nullopt;
}

} // namespace platform
