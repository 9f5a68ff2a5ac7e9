#pragma once
#include <filesystem>
#include <optional>

struct ImFont;

namespace platform {

// The game's faces in Dear ImGui's font atlas, rasterised at `pixels` (text is scaled from
// them), with the icon font merged into each so that one text call draws words and icons.
// Without a regular face ImGui's built-in one stands in; without a bold face the regular one.
struct GameFonts {
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    bool found = false; // the regular face was loaded from its file
};
GameFonts loadGameFonts(const std::optional<std::filesystem::path>& regular,
                        const std::optional<std::filesystem::path>& bold,
                        const std::optional<std::filesystem::path>& icons, float pixels);

} // namespace platform
