/*
 * Writes float samples through libsndfile, which converts them to the requested format.
 */
#include "support/WavFiles.h"

#include <gtest/gtest.h>

void writeSoundFile(const std::filesystem::path& path, const std::vector<float>& interleaved,
                    int channels, int rate, int format) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // libsndfile counts frames, not samples: 88200 stereo samples make 44100 frames, and an empty
    // vector makes none.
    const auto frames = static_cast<sf_count_t>(interleaved.size()) / channels;
    EXPECT_EQ(sf_writef_float(f, interleaved.data(), frames), frames);
    sf_close(f);
}
