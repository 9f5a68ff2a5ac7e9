/*
 * Saves clips through SaveWav and checks what reaches the sounds folder of the fixture's data
 * directory. The tests build a clip, call Save2 or TrimSilence, then compare raw file bytes,
 * folder contents or logged errors with values worked out by hand. Stored files are looked at only
 * after the store writer has been flushed or the save has been refused. The expected sizes depend
 * on trimming, which drops the last value even when the whole sound is loud.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "audio/SaveWav.h"
#include "audio/WavData.h"
#include "engine/ObjectStoreWriter.h"
#include "support/StoreFixture.h"

using engine::LogLevel;

namespace {
// A file that cannot be opened gives an empty vector, because the stream iterator then starts at
// its end.
std::vector<uint8_t> bytesOf(const std::filesystem::path& p) {
    engine::ObjectStoreWriter::flush();
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The top byte is widened before its shift: promoted to int, a byte of 0x80 or more would not fit
// once moved up 24 bits.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Samples follow the 44-byte header, two bytes each, so i = 10 reads bytes 64 and 65. The cast
// restores the sign: bytes 0x01 0x80 are -32767.
int16_t sampleAt(const std::vector<uint8_t>& b, size_t i) {
    return static_cast<int16_t>(b[44 + 2 * i] | b[45 + 2 * i] << 8);
}

std::shared_ptr<engine::AudioClip> clipOf(const std::vector<float>& values, int channels,
                                          int hz = 44100) {
    // The length is in frames: 1000 values on two channels make 500.
    auto clip =
        engine::AudioClip::create("in", static_cast<int>(values.size()) / channels, channels, hz);
    clip->setData(values, 0);
    return clip;
}
} // namespace

class SaveWavTest : public StoreFixture {
  protected:
    void SetUp() override { startUp(); }
    std::filesystem::path sounds() const { return dataDir.path() / "sounds"; }
};

TEST_F(SaveWavTest, WritesTrimmedMonoFileUnderTheIdentifier) {
    // Loud from the first to the last value: nothing to cut but the last value.
    std::vector<float> values(1000, 0.5f);
    values[0] = 1.0f;
    values[1] = -1.0f;
    ASSERT_TRUE(SaveWav::Save2("100000", clipOf(values, 1, 22050)));
    const auto b = bytesOf(sounds() / "100000.wav");
    ASSERT_EQ(b.size(), 44u + 2 * 999);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 44),
              wav::header(1, 22050, 999, b.size()));
    // The RIFF size leaves out the first 8 bytes: 2042 - 8 = 2034.
    EXPECT_EQ(le32(b, 4), 36u + 2 * 999);
    EXPECT_EQ(le32(b, 28), 2u * 22050);
    EXPECT_EQ(sampleAt(b, 0), 32767);
    EXPECT_EQ(sampleAt(b, 1), -32767);
    EXPECT_EQ(sampleAt(b, 2), 16383);

    ASSERT_TRUE(SaveWav::Save2("100001.WAV", clipOf(values, 1)));
    engine::ObjectStoreWriter::flush();
    EXPECT_TRUE(std::filesystem::exists(sounds() / "100001.WAV"));
    EXPECT_FALSE(std::filesystem::exists(sounds() / "100001.WAV.wav"));
}

TEST_F(SaveWavTest, StereoIsWrittenAsTheMeanOfItsChannels) {
    std::vector<float> values;
    for (int i = 0; i < 500; ++i)
        values.insert(values.end(), {0.5f, -0.25f});
    ASSERT_TRUE(SaveWav::Save2("7", clipOf(values, 2)));
    const auto b = bytesOf(sounds() / "7.wav");
    EXPECT_EQ(b[22], 1); // channels
    EXPECT_EQ(le32(b, 40), 2u * 499);
    EXPECT_EQ(sampleAt(b, 10), static_cast<int16_t>(0.125f * 32767.0f));
}

TEST_F(SaveWavTest, NamesThatAreNotIdentifiersAreRefused) {
    // Joining an absolute name to a folder path replaces the folder, and ../100001 would land one
    // level up, where the check below looks.
    for (const char* name : {"../100001", "a.WAV", "sub/1", "", "/tmp/1"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SaveWav::Save2(name, toneClip("t", 0.2f)));
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir.path() / "100001.wav"));
    EXPECT_FALSE(std::filesystem::exists(sounds() / "a.WAV"));
}

TEST_F(SaveWavTest, NothingLeftToWriteStoresTheEmptySound) {
    ASSERT_TRUE(SaveWav::Save2("5", clipOf({0.9f}, 1)));
    EXPECT_TRUE(log.has(LogLevel::Error, "Clip trimmed to 0 length"));
    ASSERT_TRUE(SaveWav::Save2("6", nullptr));
    EXPECT_TRUE(log.has(LogLevel::Error, "Trimming a Null Audio Clip"));
    for (const char* name : {"5.wav", "6.wav"})
        EXPECT_EQ(bytesOf(sounds() / name).size(), 44u + 2 * 4410) << name; // the empty clip
}

TEST_F(SaveWavTest, FailedWriteLeavesTheOldFileWholeAndNoTemporary) {
    ASSERT_TRUE(SaveWav::Save2("100002", toneClip("old", 0.2f)));
    const auto before = bytesOf(sounds() / "100002.wav");
    {
        // Exceeding the file size limit raises SIGXFSZ, which by default ends the process; when it
        // is ignored, the write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 1000; // a full disk, as far as this write can tell
        setrlimit(RLIMIT_FSIZE, &small);
        const bool written = SaveWav::Save2("100002", toneClip("new", 1.0f));
        // The limit holds for the whole process, so it is lifted before the expectations run and
        // files are read or written again.
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(written);
    }
    EXPECT_TRUE(log.has(LogLevel::Error, "CANNOT write to filestream - "));
    EXPECT_EQ(bytesOf(sounds() / "100002.wav"), before);
    int files = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(sounds()))
        ++files;
    EXPECT_EQ(files, 1);

    // A folder that cannot be made.
    std::filesystem::remove_all(sounds());
    // The temporary stream closes at the end of this statement, so a plain file already occupies
    // the folder's path when Save2 runs.
    std::ofstream(sounds()) << "a file where the folder should be";
    EXPECT_FALSE(SaveWav::Save2("100003", toneClip("t", 0.2f)));
    EXPECT_TRUE(log.has(LogLevel::Error, "Directory NOT created - " + sounds().string()));
}

TEST_F(SaveWavTest, TrimmingMakesANewMonoClipAndLeavesTheInputAlone) {
    std::vector<float> values(2 * 20000, 0.0f);
    for (int i = 8000; i < 9000; ++i)
        values[2 * static_cast<size_t>(i)] = 0.8f; // loud on the left channel only
    auto input = clipOf(values, 2, 48000);
    const auto trimmed = SaveWav::TrimSilence(input, 0.01f);
    ASSERT_NE(trimmed, emptyClip);
    EXPECT_EQ(trimmed->name, "TempClip");
    EXPECT_EQ(trimmed->channels(), 1);
    EXPECT_EQ(trimmed->frequency(), 48000);
    // 999 loud values plus 4800 (0.1 s at 48 kHz) on either side make 10599. The cut starts at
    // frame 3200, so index 4800 is frame 8000, where 0.8 and 0 average to 0.4.
    EXPECT_EQ(trimmed->samples(), 1000 - 1 + 2 * 4800);
    EXPECT_FLOAT_EQ(trimmed->data()[4800], 0.4f);
    EXPECT_EQ(input->data(), values);
    EXPECT_EQ(SaveWav::TrimSilence(nullptr, 0.01f), emptyClip);
}
