/*
 * Checks which font file is picked from a list of folders, which folders are searched, and whether
 * the loaded faces have the glyphs that names need. The picking test works on a throwaway tree of
 * dummy files, while the glyph test uses the installed fonts and is skipped without them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <imgui.h>

#include "platform/imgui/FontAtlas.h"
#include "platform/imgui/FontLocator.h"

namespace fs = std::filesystem;

namespace {
// The process id in the name keeps test processes running at once apart. The tree is also removed
// on construction, so leftovers under a reused id cannot be found.
struct TempTree {
    fs::path root = fs::temp_directory_path() / ("sa-fonts-" + std::to_string(::getpid()));
    TempTree() { fs::remove_all(root); }
    ~TempTree() { fs::remove_all(root); }
    fs::path touch(const fs::path& rel) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << "font";
        return root / rel;
    }
};
} // namespace

TEST(FontLocator, PrefersDejaVuThenEarlierFolderAndSearchesFamilyFolders) {
    TempTree t;
    const fs::path own = t.root / "own", system = t.root / "system";
    const auto noto = t.touch("own/NotoSans-Regular.ttf");
    EXPECT_EQ(platform::findFont({own, system}), noto);
    // The face's name ranks before the folder's place: this file is in the later folder and two
    // levels down, yet it wins.
    const auto dejavu = t.touch("system/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_EQ(platform::findFont({own, system}), dejavu) << "DejaVu wins over Noto";
    const auto ownDejavu = t.touch("own/DejaVuSans.ttf");
    EXPECT_EQ(platform::findFont({own, system}), ownDejavu) << "the first folder wins";
    // The tree holds regular faces only, so asking for bold finds nothing.
    EXPECT_FALSE(platform::findFont({own, system}, true).has_value());
    EXPECT_FALSE(platform::findFont({t.root / "missing"}).has_value());
}

TEST(FontLocator, OwnFolderVariableComesFirst) {
    ::setenv("SOUNDALIKE_FONT_DIR", "/tmp/sa-own-fonts", 1);
    const auto folders = platform::fontSearchFolders();
    ::unsetenv("SOUNDALIKE_FONT_DIR");
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), fs::path("/tmp/sa-own-fonts"));
    EXPECT_EQ(folders.back(), fs::path("/usr/share/fonts"));
}

// Names are typed in Latin, Greek and Cyrillic letters: the game's faces draw each of them
// (and its icons) rather than a stand-in.
TEST(FontAtlas, DrawsTheScriptsNamesAreTypedIn) {
    const auto folders = platform::fontSearchFolders();
    const auto regular = platform::findFont(folders), bold = platform::findFont(folders, true);
    if (!regular || !bold) GTEST_SKIP() << "DejaVu is not installed";
    ImGui::CreateContext();
    const auto fonts = platform::loadGameFonts(regular, bold, platform::findIconFont(folders), 48);
    unsigned char* pixels;
    int w, h;
    // Building the atlas fills the glyph tables that the lookups below read.
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // FindGlyphNoFallback gives null for a missing glyph, where FindGlyph would return the
    // fallback and hide the gap.
    for (ImFont* font : {fonts.regular, fonts.bold})
        for (ImWchar c : {ImWchar(u'A'), ImWchar(u'\u00e9'), ImWchar(u'\u0394'), ImWchar(u'\u03c9'),
                          ImWchar(u'\u0416'), ImWchar(u'\u044f'), ImWchar(u'\u2014')})
            EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << "no glyph for U+" << std::hex << c;
    ImGui::DestroyContext();
}
