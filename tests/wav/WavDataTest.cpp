/*
 * Checks the sample and header functions of the wav namespace on plain vectors, with no clips or
 * files. The cases pin exact lengths, cut positions, rounding and bytes, so a change of one value
 * or one byte shows up. They follow the steps of a save: trimming, mixing down, conversion to 16
 * bits, the header and the file name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/WavData.h"

namespace {

// Quiet values (below the threshold) with the values in [loudFrom, loudTo) loud; every value
// differs from the others so that a comparison shows where a cut was made.
std::vector<float> burst(int length, int loudFrom, int loudTo) {
    std::vector<float> v(static_cast<size_t>(length));
    // The ramp climbs by 2e-5 per value, up to 0.01992, and starts over after 997 values. A cut
    // that is off by one therefore changes the values compared.
    for (int k = 0; k < length; ++k)
        v[static_cast<size_t>(k)] =
            (k >= loudFrom && k < loudTo ? 0.5f : 0.0f) + static_cast<float>(k % 997) * 2e-5f;
    return v;
}

} // namespace

TEST(TrimSamples, CutsQuietEdgesKeepingOneMargin) {
    struct Case {
        const char* what;
        int length, loudFrom, loudTo, hz;
        // firstKept is an index into the input. For the late start it is 10000 - 4410 = 5590, and
        // the length is 4410 + 9999 + 4410 = 18819. A loud start has no margin in front, as there
        // is nothing before it to keep.
        int firstKept, keptLength;
    };
    const Case cases[] = {
        // Nothing to cut: the last value still goes.
        {"all loud", 10000, 0, 10000, 44100, 0, 9999},
        // Loud from sample 10 000: the kept sound begins one margin (4410) earlier.
        {"late start", 44100, 10000, 20000, 44100, 5590, 18819},
        {"loud start, quiet end", 30000, 0, 1000, 44100, 0, 999 + 4410},
        {"margin at 48 kHz", 48000, 10000, 10001, 48000, 5200, 4800 + 4800},
        // Silence of at least one margin trims to margin - 1 values, not to nothing.
        {"silent, long", 20000, 0, 0, 44100, 20000 - 4410, 4409},
        {"silent, one margin", 4410, 0, 0, 44100, 0, 4409},
        {"silent, short", 300, 0, 0, 44100, 0, 299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto input = burst(c.length, c.loudFrom, c.loudTo);
        const auto kept = wav::trimSamples(input, wav::kSilenceThreshold, c.hz);
        // The length has to match before the contents are compared, or std::equal could run past
        // the end of the input.
        ASSERT_EQ(static_cast<int>(kept.size()), c.keptLength);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), input.begin() + c.firstKept));
    }
}

TEST(TrimSamples, ThresholdValueIsSilenceAndTinyInputsTrimToNothing) {
    std::vector<float> atThreshold(20000, wav::kSilenceThreshold);
    atThreshold[10000] = -wav::kSilenceThreshold;
    // Only a magnitude strictly above the threshold is loud, whatever its sign, so this counts as
    // silence: 4410 - 1 values.
    EXPECT_EQ(wav::trimSamples(atThreshold, wav::kSilenceThreshold, 44100).size(), 4409u);

    std::vector<float> justAbove(20000, 0.0f);
    justAbove[10000] = -std::nextafter(wav::kSilenceThreshold, 1.0f);
    // One float step above the threshold is enough. A single loud value adds nothing of its own,
    // so just the two margins remain.
    EXPECT_EQ(wav::trimSamples(justAbove, wav::kSilenceThreshold, 44100).size(), 4410u + 4410u);

    EXPECT_TRUE(wav::trimSamples({0.9f}, wav::kSilenceThreshold, 44100).empty());
    EXPECT_TRUE(wav::trimSamples({}, wav::kSilenceThreshold, 44100).empty());
}

TEST(MixDown, AveragesEachFrameAndDropsAnIncompleteOne) {
    // 0.7 has no partner in a second channel and is left out; the pairs give 0.6 / 2 and -1.0 / 2.
    EXPECT_EQ(wav::mixDown({0.2f, 0.4f, -1.0f, 0.0f, 0.7f}, 2), (std::vector<float>{0.3f, -0.5f}));
    EXPECT_EQ(wav::mixDown({0.25f, 0.5f, 0.75f}, 3), (std::vector<float>{0.5f}));
    EXPECT_EQ(wav::mixDown({0.1f, 0.2f}, 1), (std::vector<float>{0.1f, 0.2f}));
}

TEST(Pcm16, ScalesTruncatesAndClamps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The scale is 32767 both ways, so -1.0 gives -32767, not -32768. Fractions are cut towards
    // zero: 0.00003 scales to 0.98 and becomes 0, while -0.00004 scales to -1.31 and becomes -1.
    const std::pair<float, int16_t> cases[] = {
        {1.0f, 32767}, {-1.0f, -32767}, {0.5f, 16383}, {-0.5f, -16383},
        {0.00003f, 0}, {-0.00004f, -1}, {1.5f, 32767}, {-3.0f, -32767},
        {inf, 32767},  {-inf, -32767},  {nan, 0},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(wav::toPcm16(in), out) << in;

    const float values[] = {1.0f, -1.0f, 0.0f};
    // The low byte comes first: 32767 is 0x7fff, -32767 is 0x8001.
    EXPECT_EQ(wav::convert(values, 3), (std::vector<uint8_t>{0xff, 0x7f, 0x01, 0x80, 0, 0}));
}

TEST(WavHeader, HasTheExactFortyFourBytes) {
    // One channel, 44 100 Hz, 9999 frames: 19 998 data bytes.
    const std::vector<uint8_t> expected = {
        'R',  'I',  'F',  'F',  0x42, 0x4e, 0x00, 0x00, 'W',  'A',  'V',  'E',  'f',  'm',  't',
        ' ',  0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x44, 0xac, 0x00, 0x00, 0x88, 0x58,
        0x01, 0x00, 0x02, 0x00, 0x10, 0x00, 'd',  'a',  't',  'a',  0x1e, 0x4e, 0x00, 0x00};
    // The RIFF size is 20042 - 8 = 20034 (0x4e42), the byte rate 44100 * 2 = 88200 (0x15888) and
    // the data size 19998 (0x4e1e).
    EXPECT_EQ(wav::header(1, 44100, 9999, 44 + 19998), expected);

    const auto stereo = wav::header(2, 48000, 10, 44 + 40);
    EXPECT_EQ(stereo[22], 2);                                           // channels
    EXPECT_EQ(stereo[28] | stereo[29] << 8 | stereo[30] << 16, 192000); // byte rate
    EXPECT_EQ(stereo[32], 4);                                           // block align
    EXPECT_EQ(stereo[40], 40);                                          // data size
}

TEST(WavNames, OnlyDecimalIdentifiersAreFileNames) {
    // At most one extension, in either case, may follow the digits, and the digits themselves are
    // required.
    const std::pair<const char*, bool> cases[] = {
        {"100001", true}, {"100001.wav", true}, {"7.WAV", true},           {"", false},
        {".wav", false},  {"a.WAV", false},     {"../1", false},           {"1/2", false},
        {"-5", false},    {"12 3", false},      {"100001.wav.wav", false},
    };
    for (const auto& [name, ok] : cases)
        EXPECT_EQ(wav::isDigitsName(name), ok) << name;

    EXPECT_EQ(wav::withWavExtension("100000"), "100000.wav");
    // An extension already there is kept in its own spelling.
    EXPECT_EQ(wav::withWavExtension("100000.WaV"), "100000.WaV");
}
