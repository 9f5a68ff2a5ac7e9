#include "platform/imgui/FontAtlas.h"

#include <imgui.h>

namespace platform {

GameFonts loadGameFonts(const std::optional<std::filesystem::path>& regular,
                        const std::optional<std::filesystem::path>& bold,
                        const std::optional<std::filesystem::path>& icons, float pixels) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    // Latin, Greek and Cyrillic (the scripts players type their names in), the punctuation
    // and the symbols the game draws.
    static const ImWchar ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x052F, 0x2010, 0x2027,
                                     0x2190, 0x21FF, 0x25A0, 0x25FF, 0x2600, 0x26FF, 0};
    // The faces are drawn at `pixels` and only ever scaled down, so a glyph needs no
    // oversampling: a third of the atlas, which a phone builds and uploads at its start.
    ImFontConfig face;
    face.OversampleH = 1;
    face.OversampleV = 1;
    // The icons share each face's atlas entry, so one text call draws words and icons.
    static const ImWchar iconRanges[] = {0xf000, 0xf2e0, 0};
    auto mergeIcons = [&] {
        if (!icons) return;
        ImFontConfig merge;
        merge.MergeMode = true;
        merge.PixelSnapH = true;
        merge.OversampleH = 1;
        merge.OversampleV = 1;
        merge.GlyphMinAdvanceX = pixels; // icons line up whatever their own width
        io.Fonts->AddFontFromFileTTF(icons->c_str(), pixels * 0.9f, &merge, iconRanges);
    };
    GameFonts fonts;
    if (regular) {
        fonts.regular = io.Fonts->AddFontFromFileTTF(regular->c_str(), pixels, &face, ranges);
        if (fonts.regular) mergeIcons();
    }
    fonts.found = fonts.regular != nullptr;
    if (bold) {
        fonts.bold = io.Fonts->AddFontFromFileTTF(bold->c_str(), pixels, &face, ranges);
        if (fonts.bold) mergeIcons();
    }
    if (!fonts.regular) {
        ImFontConfig config;
        config.SizePixels = pixels;
        fonts.regular = io.Fonts->AddFontDefault(&config);
        mergeIcons();
    }
    if (!fonts.bold) fonts.bold = fonts.regular;
    io.FontDefault = fonts.regular;
    return fonts;
}

} // namespace platform
