#include "analysis/FFTAudio.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>

#include "analysis/AnalysisLog.h"
#include "analysis/FrameSpectrum.h"
#include "analysis/fast/ParallelBlocks.h"
#include "engine/Audio.h"
#include "state/Globals.h"

namespace {

// FFTW's planner shares state between plans; this makes planning and plan destruction
// safe from several worker threads. Executing a plan is thread-safe by itself.
void makePlannerThreadSafe() {
    static std::once_flag once;
    std::call_once(once, [] { fftw_make_planner_thread_safe(); });
}

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct PlanDestroy {
    void operator()(fftw_plan p) const { fftw_destroy_plan(p); }
};

// One real-to-complex transform of size n, planned once for a whole extraction.
class RealTransform {
  public:
    explicit RealTransform(int32_t n)
        : in_(static_cast<double*>(fftw_malloc(sizeof(double) * n))),
          out_(static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (n / 2 + 1)))) {
        if (!in_ || !out_) throw std::bad_alloc();
        makePlannerThreadSafe();
        // Estimated plans are deterministic: the same input always gives the same bits.
        plan_.reset(fftw_plan_dft_r2c_1d(n, in_.get(), out_.get(), FFTW_ESTIMATE));
        if (!plan_) throw std::runtime_error("FFT planning failed for size " + std::to_string(n));
    }
    // Transforms another pair of buffers from fftw_malloc (so aligned as the planned ones);
    // safe from several threads at once.
    void execute(double* in, fftw_complex* out) const {
        fftw_execute_dft_r2c(plan_.get(), in, out);
    }

  private:
    std::unique_ptr<double, FftwFree> in_;
    std::unique_ptr<fftw_complex, FftwFree> out_;
    std::unique_ptr<std::remove_pointer_t<fftw_plan>, PlanDestroy> plan_;
};

// One thread's buffers: the transform's input and output, and the magnitudes of a group of
// frames, in one block from fftw_malloc. Each part starts on a 64-byte boundary, so the
// transform's buffers are aligned as the planned ones.
class TransformBuffers {
  public:
    TransformBuffers(int32_t n, size_t magnitudes)
        : outputAt_(roundUp(static_cast<size_t>(n))),
          magnitudesAt_(outputAt_ + roundUp(2 * (static_cast<size_t>(n) / 2 + 1))),
          block_(static_cast<double*>(fftw_malloc(sizeof(double) * (magnitudesAt_ + magnitudes)))) {
        if (!block_) throw std::bad_alloc();
    }
    double* input() { return block_.get(); }
    fftw_complex* output() { return reinterpret_cast<fftw_complex*>(block_.get() + outputAt_); }
    // The output as (re, im) pairs.
    const double* spectrum() const { return block_.get() + outputAt_; }
    double* magnitudes() { return block_.get() + magnitudesAt_; }

  private:
    static size_t roundUp(size_t doubles) { return (doubles + 7) / 8 * 8; }
    size_t outputAt_;
    size_t magnitudesAt_;
    std::unique_ptr<double, FftwFree> block_;
};

bool isPowerOfTwo(int64_t n) {
    return n >= 2 && (n & (n - 1)) == 0;
}

// Mean of each group of channels interleaved values, as the sum of the group in order from
// 0.0f divided by the channel count; kChannels 0 stands for any count.
template <int32_t kChannels>
void mixGroups(const float* samples, size_t groups, int32_t channels, float* mono) {
    const int32_t count = kChannels > 0 ? kChannels : channels;
    const float divisor = static_cast<float>(count);
    for (size_t g = 0; g < groups; ++g) {
        const float* group = samples + g * static_cast<size_t>(count);
        float sum = 0.0f;
        for (int32_t c = 0; c < count; ++c)
            sum += group[c];
        mono[g] = sum / divisor;
    }
}

// The sound as one channel of numTotalSamples values. A single channel as long as the sound is
// read where it lies; the mean of one value, 0.0f + x, is then taken as the frames are
// windowed. Otherwise the mean of each group of numChannels interleaved values is made here,
// an incomplete last group dropped and missing values taken as silence.
class MonoSound {
  public:
    MonoSound(std::span<const float> samples, int32_t numChannels, int32_t numTotalSamples) {
        if (numChannels < 1)
            throw std::invalid_argument("channel count " + std::to_string(numChannels));
        if (numTotalSamples < 0)
            throw std::invalid_argument("sample count " + std::to_string(numTotalSamples));
        size_ = static_cast<size_t>(numTotalSamples);
        const size_t groups = samples.size() / static_cast<size_t>(numChannels);
        if (groups > size_)
            throw std::out_of_range("interleaved data hold " + std::to_string(groups) +
                                    " samples per channel, the sound only " +
                                    std::to_string(numTotalSamples));
        if (numChannels == 1 && groups == size_) {
            data_ = samples.data();
            singleChannel_ = true;
            return;
        }
        mixed_.assign(size_, 0.0f);
        if (numChannels == 1)
            mixGroups<1>(samples.data(), groups, 1, mixed_.data());
        else if (numChannels == 2)
            mixGroups<2>(samples.data(), groups, 2, mixed_.data());
        else
            mixGroups<0>(samples.data(), groups, numChannels, mixed_.data());
        data_ = mixed_.data();
    }

    const float* data() const { return data_; }
    size_t size() const { return size_; }
    // True when data() are one channel's samples as given, not yet taken as means.
    bool singleChannel() const { return singleChannel_; }

  private:
    std::vector<float> mixed_;
    const float* data_ = nullptr;
    size_t size_ = 0;
    bool singleChannel_ = false;
};

} // namespace

std::vector<double> FFTAudio::normalize(std::span<const double> input) {
    std::vector<double> output(input.size());
    normalizeInto(input, output);
    return output;
}

void FFTAudio::normalizeInto(std::span<const double> input, std::span<double> output) {
    // The extraction's own per-frame arithmetic: the sum in order, then each value divided by it.
    const analysis::FrameKernels& kernels = analysis::frameKernels();
    double sum = 0.0;
    kernels.rowSums(input.data(), input.size(), 1, input.size(), &sum);
    kernels.normalise(input.data(), input.size(), sum, output.data());
    amp = sum;
}

Spectrogram FFTAudio::GetFullSpectrumThreadedTask(std::span<const float> multiChannelSamples,
                                                  int32_t numChannels, int32_t numTotalSamples,
                                                  float /*clipLength*/, bool original) {
    return extract(multiChannelSamples, numChannels, numTotalSamples,
                   original ? Globals::originalAmpList.get() : nullptr);
}

Spectrogram FFTAudio::GetFullSpectrumThreadedTask(std::span<const float> multiChannelSamples,
                                                  int32_t numChannels, int32_t numTotalSamples,
                                                  float /*clipLength*/, bool original,
                                                  std::vector<Amplitudes>& ampList) {
    return extract(multiChannelSamples, numChannels, numTotalSamples,
                   original ? &ampList : nullptr);
}

Spectrogram FFTAudio::GetFullSpectrumThreaded(const std::shared_ptr<engine::AudioClip>& audioClip) {
    if (!audioClip) {
        analysis::debugLog("FFTAudio: no clip to analyse");
        return {};
    }
    const int32_t frames = audioClip->samples();
    const int32_t channels = audioClip->channels();
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    if (!samples.empty() && !audioClip->getData(samples, 0)) samples.clear();
    return extract(samples, channels, frames, nullptr, true);
}

Spectrogram FFTAudio::extract(std::span<const float> samples, int32_t numChannels,
                              int32_t numTotalSamples, std::vector<Amplitudes>* ampList,
                              bool logFrameCount) {
    Spectrogram result;
    size_t done = 0;
    try {
        const MonoSound mono(samples, numChannels, numTotalSamples);

        const auto setting = static_cast<size_t>(accuracy);
        const int32_t n = Globals::spectrumSampleSizes.at(setting);
        const int32_t hop = Globals::hopDistances.at(setting);
        if (!isPowerOfTwo(n))
            throw std::invalid_argument("frame size " + std::to_string(n) +
                                        " is not a power of two");
        if (hop < 1) throw std::invalid_argument("hop " + std::to_string(hop));
        RealTransform fft(n);

        const int64_t frames = (static_cast<int64_t>(mono.size()) - n) / hop;
        if (logFrameCount)
            analysis::debugLog("Processing " + std::to_string(frames) +
                               " time domain samples for FFT");
        if (frames < 1) return result;
        const size_t bins = static_cast<size_t>(n / 4);
        // Every value is written below.
        result = Spectrogram(static_cast<size_t>(frames), bins, Spectrogram::Unset{});

        // Periodic Hann window and its coherent-gain correction.
        std::vector<double> window(static_cast<size_t>(n));
        double windowSum = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / n);
            windowSum += window[i];
        }
        const double windowScale = n / windowSum;
        const double spectrumScale = std::numbers::sqrt2 / n;

        // The DC term keeps its real part only, divided by sqrt(2); the Nyquist term, treated
        // alike, lies beyond the kept quarter.
        const analysis::FrameKernels& kernels = analysis::frameKernels();
        const bool single = mono.singleChannel();

        // Frames are independent: they are transformed in parallel, each chunk of frames
        // with its own buffers, and their loudness records are appended in frame order.
        // Within a chunk, the next frame is windowed while this one's magnitudes are taken,
        // and frames go in groups whose sums are taken side by side.
        constexpr int64_t kGroup = 8;
        const auto length = static_cast<size_t>(n);
        const bool fusable = 4 * bins == length; // false only for n = 2, which keeps no bin
        std::vector<double> sums(static_cast<size_t>(frames));
        const auto transformFrames = [&](int64_t first, int64_t last) {
            TransformBuffers buffers(n, static_cast<size_t>(kGroup) * bins);
            double* in = buffers.input();
            double* magnitudes = buffers.magnitudes();
            // (frames - 1) * hop + n <= mono.size(): every frame lies inside the sound.
            const auto samplesOf = [&](int64_t f) {
                return mono.data() + static_cast<size_t>(f) * static_cast<size_t>(hop);
            };
            kernels.applyWindow(samplesOf(first), single, window.data(), in, length);
            for (int64_t f = first; f < last; f += kGroup) {
                const int64_t end = std::min(f + kGroup, last);
                for (int64_t g = f; g < end; ++g) {
                    fft.execute(in, buffers.output());
                    double* frameMagnitudes = magnitudes + static_cast<size_t>(g - f) * bins;
                    if (g + 1 < last && fusable) {
                        kernels.magnitudesThenWindow(buffers.spectrum(), bins, spectrumScale,
                                                     windowScale, frameMagnitudes, samplesOf(g + 1),
                                                     single, window.data(), in);
                        continue;
                    }
                    kernels.magnitudes(buffers.spectrum(), bins, spectrumScale, windowScale,
                                       frameMagnitudes);
                    if (g + 1 < last)
                        kernels.applyWindow(samplesOf(g + 1), single, window.data(), in, length);
                }
                const auto count = static_cast<size_t>(end - f);
                double* groupSums = sums.data() + f;
                kernels.rowSums(magnitudes, bins, count, bins, groupSums);
                for (size_t j = 0; j < count; ++j)
                    kernels.normalise(magnitudes + j * bins, bins, groupSums[j],
                                      result.frame(static_cast<size_t>(f) + j).data());
            }
        };
        constexpr int64_t kFramesPerTask = 64;
        if (frames <= kFramesPerTask) {
            transformFrames(0, frames);
        } else {
            fastscore::forBlocks(0, static_cast<std::size_t>(frames), kFramesPerTask,
                                 [&](std::size_t begin, std::size_t end) {
                                     transformFrames(static_cast<int64_t>(begin),
                                                     static_cast<int64_t>(end));
                                 });
        }
        amp = sums.back();
        if (ampList)
            for (const double sum : sums)
                ampList->push_back({sum, static_cast<int32_t>(ampList->size())});
        done = static_cast<size_t>(frames);
    } catch (const std::exception& e) {
        analysis::debugLog(std::string("FFTAudio: ") + e.what());
        result.truncate(done);
    }
    return result;
}
