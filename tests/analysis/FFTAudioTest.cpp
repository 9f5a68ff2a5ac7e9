/*
 * Checks the extraction of spectrogram frames from samples: how many frames come out, what they
 * hold, and which loudness records and log messages go with them. Tests either call extract(),
 * which uses a new FFTAudio each time, or drive an FFTAudio themselves to see its amp and the
 * records. Transformed values are held against a slow DFT written out from the definition, or
 * against a second extraction of equivalent input. Accuracy and the default loudness list are
 * shared state, so tests that replace them hold a SharedStateGuard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <thread>

#include "AnalysisFixtures.h"
#include "analysis/AnalysisLog.h"
#include "analysis/FFTAudio.h"
#include "engine/Audio.h"

using fixtures::SharedStateGuard;
using fixtures::tone;

namespace {

// No loudness list is passed, so with original set the records go to Globals::originalAmpList. The
// length per channel is rounded down, which leaves out an incomplete last group.
Spectrogram extract(const std::vector<float>& samples, int channels = 1, bool original = false) {
    FFTAudio fft;
    const auto perChannel = static_cast<int32_t>(samples.size() / channels);
    return fft.GetFullSpectrumThreadedTask(samples, channels, perChannel, 0.0f, original);
}

// A fixed seed repeats the same samples on each run, but the standard leaves the distribution's
// exact values to the library, so tests compare with results computed from the same samples and
// not with stored numbers.
std::vector<float> noise(size_t count, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> s(count);
    for (float& v : s)
        v = dist(gen);
    return s;
}

// The frame as the plain definition gives it: windowed DFT, one-sided scaling, window gain,
// lower quarter kept; returns the magnitudes before normalisation.
std::vector<double> referenceFrame(const std::vector<float>& mono, size_t start, int n) {
    // A periodic Hann window: it divides by n, not n - 1, so the weights add up to n / 2, or 512
    // for 1024 samples. The caller must supply n samples from start onwards.
    std::vector<double> w(n);
    double wsum = 0.0;
    for (int i = 0; i < n; ++i) {
        w[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
        wsum += w[i];
    }
    std::vector<double> m(n / 4);
    for (int k = 0; k < n / 4; ++k) {
        std::complex<double> x = 0.0;
        for (int i = 0; i < n; ++i) {
            // Reducing k * i modulo n keeps the angle within one turn, where it is most exact: k =
            // 3 and i = 500 give 1500, which becomes 476.
            const double phase = -2.0 * std::numbers::pi * ((static_cast<long>(k) * i) % n) / n;
            x += static_cast<double>(mono[start + i]) * w[i] * std::polar(1.0, phase);
        }
        // The factor sqrt(2) makes up for the mirrored upper half that is not kept. Bin 0 has no
        // mirror image, so the next line takes the factor out again.
        x *= std::sqrt(2.0) / n;
        if (k == 0) x = x.real() / std::sqrt(2.0);
        // n / wsum undoes the damping by the window; here it is a factor of 2.
        m[k] = std::abs(x) * (n / wsum);
    }
    return m;
}

} // namespace

TEST(FFTAudio, FrameCountsFollowLengthAndHop) {
    SharedStateGuard guard;
    struct Case {
        Globals::Accuracy accuracy;
        size_t samples;
        size_t frames;
    };
    // The count is (samples - 1024) / hop rounded down, with a hop of 512, 256 or 128 for Basic,
    // Standard and Detailed. Exactly 1024 samples therefore give no frame, and one second at 44100
    // gives 84, 168 or 336.
    const Case cases[] = {
        {Globals::Accuracy::Standard, 0, 0},
        {Globals::Accuracy::Standard, 1000, 0},
        {Globals::Accuracy::Standard, 1024, 0},
        {Globals::Accuracy::Standard, 1024 + 255, 0},
        {Globals::Accuracy::Standard, 1024 + 256, 1},
        {Globals::Accuracy::Basic, 1024 + 512, 1},
        {Globals::Accuracy::Detailed, 1024 + 128, 1},
        {Globals::Accuracy::Basic, 44100, (44100 - 1024) / 512},
        {Globals::Accuracy::Standard, 44100, (44100 - 1024) / 256},
        {Globals::Accuracy::Detailed, 44100, (44100 - 1024) / 128},
    };
    for (const Case& c : cases) {
        Globals::accuracy = c.accuracy;
        const Spectrogram s = extract(tone(0.01, c.samples));
        SCOPED_TRACE(Globals::nameOf(c.accuracy) + " " + std::to_string(c.samples));
        EXPECT_EQ(s.frames(), c.frames);
        // The bin count is checked only where there are frames.
        if (!s.empty()) {
            EXPECT_EQ(s.bins(), 256u);
        }
    }
}

TEST(FFTAudio, TransformMatchesPlainDft) {
    SharedStateGuard guard;
    // Fixes the hop at 256, on which the start f * 256 of each reference frame depends.
    Globals::accuracy = Globals::Accuracy::Standard;
    const std::vector<float> mono = noise(1024 + 3 * 256, 7);
    FFTAudio fft;
    std::vector<Amplitudes> amps;
    const Spectrogram s = fft.GetFullSpectrumThreadedTask(
        mono, 1, static_cast<int32_t>(mono.size()), 0.0f, true, amps);
    ASSERT_EQ(s.frames(), 3u);
    ASSERT_EQ(amps.size(), 3u);
    for (size_t f = 0; f < s.frames(); ++f) {
        const std::vector<double> ref = referenceFrame(mono, f * 256, 1024);
        double sum = 0.0;
        for (double v : ref)
            sum += v;
        // The record keeps the sum of the 256 magnitudes before normalisation. This tolerance is
        // relative because the sum has no fixed size, while the bins below are shares of 1 and
        // take an absolute one.
        EXPECT_NEAR(amps[f].amp, sum, 1e-10 * sum);
        EXPECT_EQ(amps[f].index, static_cast<int32_t>(f));
        for (size_t k = 0; k < 256; ++k)
            EXPECT_NEAR(s.frame(f)[k], ref[k] / sum, 1e-13) << "frame " << f << " bin " << k;
    }
    EXPECT_DOUBLE_EQ(fft.amp, amps.back().amp); // amp is the last frame's sum
}

TEST(FFTAudio, ToneAtBinPeaksThere) {
    SharedStateGuard guard;
    Globals::accuracy = Globals::Accuracy::Basic;
    // These tones fit a whole number of cycles into 1024 samples, so the peak falls exactly on a
    // bin. 1 lies next to the constant part and 255 is the last bin kept.
    for (int bin : {1, 37, 128, 255}) {
        const Spectrogram s = extract(tone(bin / 1024.0, 8192));
        // Without this, an empty result would pass the loop below unchecked.
        ASSERT_FALSE(s.empty());
        for (size_t f = 0; f < s.frames(); ++f) {
            const auto frame = s.frame(f);
            EXPECT_EQ(std::max_element(frame.begin(), frame.end()) - frame.begin(), bin)
                << "frame " << f;
        }
    }
}

TEST(FFTAudio, FramesAreNormalisedAndSilenceIsZero) {
    SharedStateGuard guard;
    std::vector<float> sound = tone(0.05, 6000);
    std::fill(sound.begin() + 3000, sound.end(), 0.0f); // silent second half
    std::vector<Amplitudes> amps;
    FFTAudio fft;
    const Spectrogram s = fft.GetFullSpectrumThreadedTask(sound, 1, 6000, 0.0f, true, amps);
    ASSERT_EQ(amps.size(), s.frames());
    for (size_t f = 0; f < s.frames(); ++f) {
        double sum = 0.0;
        for (double v : s.frame(f)) {
            EXPECT_GE(v, 0.0);
            sum += v;
        }
        // Frame 11 starts at 2816 and still holds 184 samples of the tone; frame 12 starts at 3072
        // and is all silence. The test sets no accuracy itself, so it relies on the shared setting
        // giving a hop of 256.
        const bool silent = f * 256 >= 3000;
        EXPECT_NEAR(sum, silent ? 0.0 : 1.0, 1e-12) << "frame " << f;
        EXPECT_EQ(amps[f].amp == 0.0, silent) << "frame " << f;
    }
}

TEST(FFTAudio, StereoIsMixedToTheMeanAndAnOddTrailingValueDropped) {
    SharedStateGuard guard;
    const std::vector<float> left = tone(0.03, 4000), right = noise(4000, 3);
    std::vector<float> interleaved, mean;
    for (size_t i = 0; i < left.size(); ++i) {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
        // Computed in float like the samples, because the two spectrograms must agree exactly and
        // not just closely.
        mean.push_back((left[i] + right[i]) / 2.0f);
    }
    // Makes 8001 values for 4000 stereo groups; the extra one must neither count as too much data
    // nor change a frame.
    interleaved.push_back(0.9f); // incomplete last group
    FFTAudio fft;
    const Spectrogram stereo = fft.GetFullSpectrumThreadedTask(interleaved, 2, 4000, 0.0f, false);
    const Spectrogram mono = extract(mean);
    ASSERT_EQ(stereo.frames(), mono.frames());
    ASSERT_FALSE(mono.empty());
    EXPECT_TRUE(std::ranges::equal(stereo.values(), mono.values()));
}

TEST(FFTAudio, OriginalAppendsNumberedRecordsToTheSharedListByDefault) {
    SharedStateGuard guard;
    // A new list is installed instead of emptying the old one, since the guard holds the same
    // object and would otherwise restore an emptied list.
    Globals::originalAmpList = std::make_shared<std::vector<Amplitudes>>();
    const Spectrogram s = extract(tone(0.02, 5000), 1, true);
    ASSERT_EQ(Globals::originalAmpList->size(), s.frames());
    for (size_t i = 0; i < s.frames(); ++i)
        EXPECT_EQ((*Globals::originalAmpList)[i].index, static_cast<int32_t>(i));
    extract(tone(0.02, 5000), 1, false);
    EXPECT_EQ(Globals::originalAmpList->size(), s.frames()); // a mimic adds nothing
}

TEST(FFTAudio, BadInputIsLoggedAndYieldsNoFrames) {
    std::vector<std::string> log;
    // The sink writes to the local log, so it is removed before the test ends. Each of the two
    // rejected calls adds one message.
    analysis::setDebugSink([&](const std::string& m) { log.push_back(m); });
    const std::vector<float> samples = tone(0.02, 5000);
    FFTAudio fft;
    // More interleaved data than the stated length, and no channels at all.
    EXPECT_TRUE(fft.GetFullSpectrumThreadedTask(samples, 1, 4000, 0.0f, false).empty());
    EXPECT_TRUE(fft.GetFullSpectrumThreadedTask(samples, 0, 5000, 0.0f, false).empty());
    analysis::setDebugSink({});
    EXPECT_EQ(log.size(), 2u);
}

TEST(FFTAudio, ExtractionsOnSeveralThreadsAgreeWithASingleOne) {
    const std::vector<float> sound = noise(20000, 11);
    const Spectrogram expected = extract(sound);
    // Sized before the threads start, so the slots do not move while they are written. Each thread
    // fills its own slot through its own FFTAudio, and the slots are read only after all threads
    // have joined.
    std::vector<Spectrogram> results(6);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&] { r = extract(sound); });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_TRUE(std::ranges::equal(r.values(), expected.values()));
}

TEST(FFTAudio, NormalizeDividesBySumAndKeepsZerosForSilence) {
    FFTAudio fft;
    const std::vector<double> in = {1.0, 3.0, 4.0};
    // The sum is 8, and eighths are exact in binary, so the results can be compared for equality.
    EXPECT_EQ(fft.normalize(in), (std::vector<double>{0.125, 0.375, 0.5}));
    EXPECT_EQ(fft.amp, 8.0);
    // A sum of 0 must not be divided by; the zeros stay, and amp is overwritten with 0 instead of
    // keeping the 8 from before.
    EXPECT_EQ(fft.normalize(std::vector<double>{0.0, 0.0}), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(fft.amp, 0.0);
}

TEST(FFTAudio, ClipVariantAnalysesTheClipAndLogsItsFrameCount) {
    SharedStateGuard guard;
    Globals::originalAmpList = std::make_shared<std::vector<Amplitudes>>();
    std::vector<float> interleaved;
    for (float v : tone(0.04, 3000)) {
        interleaved.push_back(v);
        interleaved.push_back(-v);
    }
    auto clip = engine::AudioClip::create("stereo", 3000, 2, 44100);
    clip->setData(interleaved, 0);
    std::vector<std::string> log;
    analysis::setDebugSink([&](const std::string& m) { log.push_back(m); });
    FFTAudio fft;
    const Spectrogram fromClip = fft.GetFullSpectrumThreaded(clip);
    const Spectrogram short_ =
        fft.GetFullSpectrumThreaded(engine::AudioClip::create("s", 10, 1, 44100));
    // Removed before the direct extraction, so the log holds only messages from the two clip
    // calls.
    analysis::setDebugSink({});
    const Spectrogram direct = fft.GetFullSpectrumThreadedTask(interleaved, 2, 3000, 0.0f, false);
    EXPECT_EQ(fromClip.frames(), 7u);
    EXPECT_TRUE(std::ranges::equal(fromClip.values(), direct.values()));
    EXPECT_TRUE(short_.empty());
    // The logged count is not held at zero: (3000 - 1024) / 256 gives 7, while (10 - 1024) / 256
    // is cut towards zero to -3, although the short clip simply yields no frames.
    EXPECT_EQ(log, (std::vector<std::string>{"Processing 7 time domain samples for FFT",
                                             "Processing -3 time domain samples for FFT"}));
    // The clip variant adds no loudness records to the shared list.
    EXPECT_TRUE(Globals::originalAmpList->empty());
}
