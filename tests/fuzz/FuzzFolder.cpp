/*
 * Gives the fuzz targets a scratch folder of their own and helpers to fill it with raw bytes or
 * sound files. The folder is made on the first call to scratchFolder, reused for the rest of the
 * process and removed at normal exit. Setup errors end in fail, which aborts.
 */
#include "FuzzFolder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "audio/WavData.h"

namespace fuzz {

namespace {

std::filesystem::path makeScratch() {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    // The memory-backed folder is used only if it exists and is writable; otherwise the system's
    // temporary folder serves.
    if (!std::filesystem::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0)
        base = std::filesystem::temp_directory_path();
    std::string templ = (base / "soundalike-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so templ holds the real path afterwards.
    if (!::mkdtemp(templ.data())) fail("cannot make a scratch folder under " + base.string());
    return templ;
}

struct Scratch {
    std::filesystem::path path = makeScratch();
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

const std::filesystem::path& scratchFolder() {
    static Scratch scratch;
    return scratch.path;
}

void emptyFolder(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(entry.path(), ec);
}

void writeBytes(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fail("cannot write " + file.string());
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    writeBytes(file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void writeSoundFile(const std::filesystem::path& file, const std::vector<float>& samples, int hz) {
    const auto n = static_cast<int>(samples.size());
    // The total size passed on counts two bytes per sample: 1000 samples make kHeaderSize + 2000.
    std::vector<uint8_t> bytes =
        wav::header(1, hz, n, static_cast<uint64_t>(wav::kHeaderSize) + 2u * samples.size());
    const std::vector<uint8_t> pcm = wav::convert(samples.data(), samples.size());
    bytes.insert(bytes.end(), pcm.begin(), pcm.end());
    writeBytes(file, bytes.data(), bytes.size());
}

std::vector<float> chirp(float seconds, int hz) {
    std::vector<float> v(static_cast<size_t>(seconds * static_cast<float>(hz)));
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / hz;
        // Summing the phase step by step keeps the wave continuous while its frequency climbs from
        // 300 Hz towards 1800 Hz.
        phase += 2 * M_PI * (300 + 1500 * t / seconds) / hz;
        v[i] = static_cast<float>(0.6 * std::sin(phase));
    }
    return v;
}

// Aborting makes the fuzzer stop with this message instead of counting the input as passed.
void fail(const std::string& why) {
    std::fprintf(stderr, "fuzz target: %s\n", why.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
