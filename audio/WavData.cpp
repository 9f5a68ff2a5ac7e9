/*
 * Prepares float samples for a 16-bit PCM file and produces its bytes. The mean of the channels
 * from mixDown is the one-channel sequence trimSamples expects; header and convert then yield the
 * two parts of a file, the header bytes and the sample bytes. The name helpers stand apart from
 * the samples and share one case-blind test for the ending. Nothing is kept between calls.
 */
#include "audio/WavData.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace wav {

std::vector<float> mixDown(std::vector<float> interleaved, int channels) {
    if (channels < 2) return interleaved;
    std::vector<float> mono;
    mono.reserve(interleaved.size() / static_cast<size_t>(channels));
    float sum = 0.0f;
    for (size_t i = 0; i < interleaved.size(); ++i) {
        sum += interleaved[i];
        // A frame is complete at its last channel. Values of an incomplete frame at the end never
        // reach this point and are dropped: 5 values in stereo give 2 means.
        if ((i + 1) % static_cast<size_t>(channels) == 0) {
            mono.push_back(sum / static_cast<float>(channels));
            sum = 0.0f;
        }
    }
    return mono;
}

std::vector<float> trimSamples(std::vector<float> mono, float threshold, int hz) {
    const auto margin = static_cast<int64_t>(static_cast<float>(hz) * 0.1f);
    const auto loud = [threshold](float v) { return std::fabs(v) > threshold; };

    // Leading cut: keep one margin before the first loud value.
    const auto first = std::find_if(mono.begin(), mono.end(), loud);
    const int64_t i = first - mono.begin();
    // With hz 44100 the margin is 4410, so a first loud value at 10000 removes 5590 values. If
    // nothing is loud, the index equals the size and only the last margin remains.
    if (i - margin > 0) mono.erase(mono.begin(), mono.begin() + (i - margin));

    // Trailing cut: position 0 is never tested; the value at the end position goes too.
    const auto length = static_cast<int64_t>(mono.size());
    int64_t j = length - 1;
    while (j >= 1 && !loud(mono[static_cast<size_t>(j)]))
        --j;
    if (j < 1) j = 0;
    // For 20000 values with the last loud one at 12000, the end is 16410 and values 0 to 16409
    // stay. An empty input gives -1, which the test below skips.
    const int64_t end = std::min(j + margin, length - 1);
    if (end >= 0) mono.resize(static_cast<size_t>(end));
    return mono;
}

namespace {
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}
} // namespace

std::vector<uint8_t> header(int channels, int frequency, int samples, uint64_t fileLength) {
    std::vector<uint8_t> h;
    h.reserve(kHeaderSize);
    putTag(h, "RIFF");
    // The RIFF size leaves out the tag and the size field itself: a file of 144 bytes stores 136.
    put32(h, static_cast<uint32_t>(fileLength - 8));
    putTag(h, "WAVE");
    putTag(h, "fmt ");
    put32(h, 16);
    put16(h, 1);
    put16(h, static_cast<uint32_t>(channels));
    put32(h, static_cast<uint32_t>(frequency));
    // Multiplying in 64 bits avoids signed overflow before the value is narrowed.
    put32(h, static_cast<uint32_t>(int64_t{frequency} * channels * 2));
    put16(h, static_cast<uint32_t>(channels * 2));
    put16(h, 16);
    putTag(h, "data");
    put32(h, static_cast<uint32_t>(int64_t{channels} * samples * 2));
    return h;
}

int16_t toPcm16(float v) {
    // This has to precede the clamp, which lets NaN through, and converting NaN to an integer is
    // undefined.
    if (std::isnan(v)) return 0;
    v = std::clamp(v, -1.0f, 1.0f);
    // 0.5 gives 16383.5 and is stored as 16383; -1 gives -32767, so -32768 is never produced.
    return static_cast<int16_t>(static_cast<int32_t>(v * 32767.0f));
}

std::vector<uint8_t> convert(const float* values, size_t count) {
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // The unsigned type makes the shift below work on the plain bit pattern: -2 becomes
        // 0xFFFE, written as FE FF.
        const auto s = static_cast<uint16_t>(toPcm16(values[i]));
        bytes[2 * i] = static_cast<uint8_t>(s & 0xff);
        bytes[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
    return bytes;
}

namespace {
bool endsWithWav(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".wav";
}
} // namespace

std::string withWavExtension(const std::string& filename) {
    return endsWithWav(filename) ? filename : filename + ".wav";
}

bool isDigitsName(const std::string& filename) {
    const std::string stem =
        endsWithWav(filename) ? filename.substr(0, filename.size() - 4) : filename;
    // The emptiness test is needed because all_of is true for an empty range, which would accept
    // the bare name ".wav".
    return !stem.empty() && std::all_of(stem.begin(), stem.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

} // namespace wav
