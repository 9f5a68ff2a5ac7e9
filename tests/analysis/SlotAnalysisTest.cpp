// The analysis a recording slot runs on its own sound: its spectrogram and the peak frequency
// of a magnitude spectrum.
#include <gtest/gtest.h>

#include <vector>

#include "AnalysisFixtures.h"
#include "analysis/FFTAudio.h"
#include "audio/AudioRecorder.h"
#include "engine/Audio.h"
#include "engine/Mixer.h"

using fixtures::SharedStateGuard;
using fixtures::tone;

namespace {

// Restores the output rate a test changes.
struct OutputRateGuard {
    int rate = engine::Mixer::outputSampleRate();
    ~OutputRateGuard() { engine::Mixer::setOutputSampleRate(rate); }
};

std::shared_ptr<engine::AudioClip> clipOf(const std::vector<float>& interleaved, int channels) {
    const int frames = static_cast<int>(interleaved.size()) / channels;
    auto clip = engine::AudioClip::create("slot", frames, channels, 44100);
    clip->setData(interleaved.data(), interleaved.size(), 0);
    return clip;
}

TEST(SlotAnalysis, CalculateFFTKeepsTheSpectrogramOfTheSlotsSound) {
    SharedStateGuard state;
    Globals::accuracy = Globals::Accuracy::Basic;
    // A stereo sound whose channels differ: the spectrogram is that of their mean.
    const auto left = tone(40.0 / 1024.0, 8192);
    const auto right = tone(90.0 / 1024.0, 8192, 0.2f);
    std::vector<float> stereo, mean;
    for (size_t i = 0; i < left.size(); ++i) {
        stereo.insert(stereo.end(), {left[i], right[i]});
        mean.push_back((left[i] + right[i]) / 2.0f);
    }
    AudioRecorder slot;
    slot.soundRecorded = clipOf(stereo, 2);
    const auto result = slot.CalculateFFT();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result, slot.ultraData);
    ASSERT_EQ(result->frames(), (8192u - 1024u) / 512u) << "the accuracy setting decides the hop";
    const Spectrogram expected =
        FFTAudio(Globals::Accuracy::Basic).GetFullSpectrumThreadedTask(mean, 1, 8192, 0.0f, false);
    ASSERT_EQ(expected.frames(), result->frames());
    for (size_t f = 0; f < expected.frames(); ++f)
        for (size_t k = 0; k < expected.bins(); ++k)
            ASSERT_DOUBLE_EQ(result->frame(f)[k], expected.frame(f)[k]) << f << "," << k;

    // No sound: an empty spectrogram, never the previous one.
    slot.soundRecorded = nullptr;
    const auto none = slot.CalculateFFT();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->frames(), 0u);
    EXPECT_EQ(slot.ultraData, none);
}

// The peak frequency is scaled by the rate the speakers play at.
TEST(SlotAnalysis, PeakFrequencyFollowsTheOutputRate) {
    OutputRateGuard restore;
    AudioRecorder slot;
    std::vector<float> spectrum(16, 0.0f);
    spectrum[3] = spectrum[5] = 0.5f;
    spectrum[4] = 1.0f;
    struct Case {
        int rate;
        float hz;
    };
    for (const Case c : {Case{44100, 5512.5f}, Case{48000, 6000.0f}, Case{22050, 2756.25f}}) {
        engine::Mixer::setOutputSampleRate(c.rate);
        EXPECT_FLOAT_EQ(slot.calculateFrec(spectrum), c.hz) << c.rate;
    }
    // An uneven peak lies between bins: 4 + (0.25^2 - 0.75^2) / 2 = 3.75 at 48 kHz.
    spectrum[3] = 0.75f;
    spectrum[5] = 0.25f;
    engine::Mixer::setOutputSampleRate(48000);
    EXPECT_FLOAT_EQ(slot.calculateFrec(spectrum), 3.75f * 24000.0f / 16.0f);
}

} // namespace
