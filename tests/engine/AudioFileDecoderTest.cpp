/*
 * Writes sound files into a temporary folder, decodes them and compares the result with values
 * worked out in the test. Well-formed files come from writeSoundFile; writeHeader makes those
 * whose samples are missing or fewer than claimed. Together the tests pin down what
 * decodeFileToMono gives: one channel at 44100 Hz with finite samples from -1 to 1, or a refusal
 * with its reason on one line. Some also go through AudioFileLoader::loadWav.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "audio/WavData.h"
#include "engine/AudioFileDecoder.h"
#include "engine/AudioFileLoader.h"
#include "support/EngineFixture.h"
#include "support/WavFiles.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Sample n is taken at time n / rate, starting at phase 0, so tones made for different rates line
// up in time and can be compared directly.
std::vector<float> tone(double hz, int rate, double seconds, double amplitude = 0.5) {
    std::vector<float> v(static_cast<size_t>(seconds * rate));
    for (size_t n = 0; n < v.size(); ++n)
        v[n] = static_cast<float>(amplitude *
                                  std::sin(2.0 * std::numbers::pi * hz * double(n) / rate));
    return v;
}

// The 44 header bytes of a 16-bit PCM file whose data chunk claims samples frames.
void writeHeader(std::ofstream& out, int channels, int rate, int samples) {
    // The last argument is the size of the whole file. 2ull makes the product 64 bits wide: 64
    // channels and 32640000 frames come to 4177920000 bytes, more than an int holds.
    const auto h =
        wav::header(channels, rate, samples, wav::kHeaderSize + 2ull * channels * samples);
    out.write(reinterpret_cast<const char*>(h.data()), std::streamsize(h.size()));
}

class AudioFileDecoder : public testing::Test {
  protected:
    TempDir dir;
    fs::path file(const std::string& name) const { return dir.path() / name; }
};

} // namespace

TEST_F(AudioFileDecoder, OtherRatesComeOutAsTheSameToneAt44100) {
    for (const int rate : {8000, 22050, 44100, 48000, 96000}) {
        SCOPED_TRACE(rate);
        const fs::path p = file(std::to_string(rate) + ".wav");
        writeSoundFile(p, tone(440.0, rate, 1.0), 1, rate);
        std::vector<float> mono;
        std::string error;
        ASSERT_TRUE(decodeFileToMono(p, mono, error)) << error;
        EXPECT_NEAR(double(mono.size()), 44100.0, 1.0);
        // Away from the edges the samples are those of the tone taken at 44.1 kHz, in phase.
        const std::vector<float> ideal = tone(440.0, 44100, 1.0);
        double worst = 0.0;
        // Adding 1000 to n, rather than subtracting it from the size, keeps the unsigned
        // arithmetic from wrapping when the output is short.
        for (size_t n = 1000; n + 1000 < std::min(mono.size(), ideal.size()); ++n)
            worst = std::max(worst, double(std::fabs(mono[n] - ideal[n])));
        // Tight enough to catch a shift: being one sample off at 440 Hz gives an error of up to
        // 0.5 * 2 * pi * 440 / 44100, about 0.031.
        EXPECT_LT(worst, 0.005);
    }
}

TEST_F(AudioFileDecoder, ChannelsAreAveragedAsTheyAreRead) {
    // 64 channels, channel c holding the tone at (c + 1) / 64 of its level: the mean is
    // the tone at 65 / 128.
    constexpr int kChannels = 64;
    const std::vector<float> t = tone(300.0, 44100, 0.5);
    std::vector<float> interleaved;
    interleaved.reserve(t.size() * kChannels);
    for (float v : t)
        for (int c = 0; c < kChannels; ++c)
            interleaved.push_back(v * float(c + 1) / kChannels);
    const fs::path p = file("many.wav");
    // Float samples avoid 16-bit rounding, whose steps of about 3e-5 would swamp the 1e-6
    // tolerance below.
    writeSoundFile(p, interleaved, kChannels, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);

    auto clip = AudioFileLoader::loadWav(p);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 1);
    ASSERT_EQ(clip->samples(), static_cast<int>(t.size()));
    for (size_t n = 0; n < t.size(); n += 97)
        EXPECT_NEAR(clip->data()[n], t[n] * 65.0f / 128.0f, 1e-6f) << n;
}

TEST_F(AudioFileDecoder, EverySampleComesOutFiniteAndInRange) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Stereo frames and the mean each becomes: NaN counts as 0, the rest is clamped first.
    const std::vector<float> frames = {nan, 0.5f, inf, 0.0f, -inf, -inf, 3.0f, 0.0f, 0.2f, 0.4f};
    // Frame by frame: (0 + 0.5) / 2, (1 + 0) / 2, (-1 - 1) / 2, (1 + 0) / 2, (0.2 + 0.4) / 2.
    // Clamping after the mean would turn the fourth into 1, since 3 / 2 is above the range.
    const std::vector<float> expected = {0.25f, 0.5f, -1.0f, 0.5f, 0.3f};
    const fs::path p = file("broken.wav");
    writeSoundFile(p, frames, 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::vector<float> mono;
    std::string error;
    ASSERT_TRUE(decodeFileToMono(p, mono, error)) << error;
    ASSERT_EQ(mono.size(), expected.size());
    for (size_t i = 0; i < mono.size(); ++i)
        EXPECT_FLOAT_EQ(mono[i], expected[i]) << i;

    // Resampled, a non-finite value spreads nothing into its neighbours.
    std::vector<float> t = tone(440.0, 48000, 0.5);
    // Resampling mixes neighbouring samples, so a NaN left in the input would spoil each output
    // sample computed from it.
    t[5000] = nan;
    t[9000] = inf;
    writeSoundFile(p, t, 1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_TRUE(decodeFileToMono(p, mono, error)) << error;
    EXPECT_TRUE(std::all_of(mono.begin(), mono.end(),
                            [](float v) { return std::isfinite(v) && std::fabs(v) <= 1.0f; }));
}

TEST_F(AudioFileDecoder, RefusesWhatNoSoundOfTheGameCanBe) {
    // A file really as long as its header says, made sparse: it is refused unread.
    const fs::path longFile = file("long.wav");
    {
        // The inner scope closes the stream, so the header is written out before resize_file
        // stretches the file to the claimed 4816044 bytes.
        std::ofstream out(longFile, std::ios::binary);
        writeHeader(out, 1, 8000, 8000 * 301);
    }
    fs::resize_file(longFile, wav::kHeaderSize + 2 * 8000 * 301);
    writeSoundFile(file("slow.wav"), tone(50.0, 500, 1.0), 1, 500,
                   SF_FORMAT_WAV | SF_FORMAT_PCM_16);

    const struct {
        fs::path path;
        const char* reason;
    } cases[] = {
        {longFile, "the sound lasts 301.0 s, longer than the 300.0 s a sound may last"},
        {file("slow.wav"), "unsupported sample rate 500 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::vector<float> mono;
        std::string error;
        EXPECT_FALSE(decodeFileToMono(c.path, mono, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        // Zero capacity, not just zero size, shows that no sample buffer is held after the
        // refusal.
        EXPECT_EQ(mono.capacity(), 0u);
        std::string loaderError;
        EXPECT_EQ(AudioFileLoader::loadWav(c.path, &loaderError), nullptr);
        EXPECT_NE(loaderError.find(c.reason), std::string::npos) << loaderError;
    }
}

TEST_F(AudioFileDecoder, AHeaderClaimingMoreThanTheFileHoldsReadsWhatIsThere) {
    const fs::path p = file("liar.wav");
    const std::vector<float> t = tone(440.0, 44100, 0.25);
    {
        std::ofstream out(p, std::ios::binary);
        writeHeader(out, 64, 192000, 192000 * 170); // 170 s of 64 channels, nearly 4 GiB
        for (float v : t)
            for (int c = 0; c < 64; ++c) {
                const auto s = static_cast<int16_t>(v * 32767.0f);
                out.put(static_cast<char>(s & 0xff));
                out.put(static_cast<char>((s >> 8) & 0xff));
            }
    }
    std::vector<float> mono;
    std::string error;
    // 11025 frames are really there; at 192000 Hz they become 11025 * 44100 / 192000, about 2532
    // output samples, far fewer than the claimed 170 s would give.
    ASSERT_TRUE(decodeFileToMono(p, mono, error)) << error;
    // The frames that are there, taken as 192 kHz and converted.
    EXPECT_NEAR(double(mono.size()), double(t.size()) * 44100.0 / 192000.0, 1.0);
}
