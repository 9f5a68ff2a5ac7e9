#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Folders searched for the game's type face, most specific first: SOUNDALIKE_FONT_DIR, the
// installed share folder, the data folders of XDG_DATA_DIRS and the system font folders.
std::vector<std::filesystem::path> fontSearchFolders();

// The first of the wanted font files (DejaVu Sans, then Noto Sans) found in the folders, each
// searched with its sub-folders; nothing when none holds one.
std::optional<std::filesystem::path> findFont(const std::vector<std::filesystem::path>& folders,
                                              bool bold = false);

// The icon font (Font Awesome, from Debian's fonts-font-awesome) in the same folders.
std::optional<std::filesystem::path>
findIconFont(const std::vector<std::filesystem::path>& folders);

} // namespace platform
