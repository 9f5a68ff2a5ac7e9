// Writes the sounds the game's tests play, as 16-bit WAV files in a folder, for the browser
// tests that score them in both builds: every sound of the default catalog (named
// CATEGORY-NAME.wav) and the whistle tune of the recording tests.
// Usage: web_test_sounds FOLDER
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/sounds/CatalogSounds.h"
#include "scene/sounds/Generators.h"

namespace {
bool writeWav(const std::filesystem::path& file, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const auto n = static_cast<sf_count_t>(samples.size());
    const bool ok = sf_write_float(f, samples.data(), n) == n;
    return sf_close(f) == 0 && ok;
}

std::string fileName(std::string_view category, std::string_view name) {
    std::string out = std::string(category) + "-" + std::string(name) + ".wav";
    for (char& c : out)
        if (c == ' ' || c == '/') c = '_';
    return out;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_test_sounds FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int written = 0;
    for (const auto& s : sounds::defaultCatalogSounds()) {
        if (!writeWav(folder / fileName(s.category, s.name), s.generate())) {
            std::fprintf(stderr, "web_test_sounds: cannot write into %s\n", argv[1]);
            return 1;
        }
        ++written;
    }
    if (!writeWav(folder / "Recording-Whistle.wav", sounds::whistleTune())) return 1;
    std::printf("%d sounds written\n", written + 1);
    return 0;
}
