#include "analysis/FFTAudio.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <stdexcept>
#include <string>

#include <tbb/blocked_range.h>

#include "analysis/AnalysisLog.h"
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
        : n_(n), in_(static_cast<double*>(fftw_malloc(sizeof(double) * n))),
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
    int32_t n_;
    std::unique_ptr<double, FftwFree> in_;
    std::unique_ptr<fftw_complex, FftwFree> out_;
    std::unique_ptr<std::remove_pointer_t<fftw_plan>, PlanDestroy> plan_;
};

// One thread's input and output buffers for a RealTransform of size n.
class TransformBuffers {
  public:
    explicit TransformBuffers(int32_t n)
        : in_(static_cast<double*>(fftw_malloc(sizeof(double) * n))),
          out_(static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (n / 2 + 1)))) {
        if (!in_ || !out_) throw std::bad_alloc();
    }
    double* input() { return in_.get(); }
    fftw_complex* output() { return out_.get(); }

  private:
    std::unique_ptr<double, FftwFree> in_;
    std::unique_ptr<fftw_complex, FftwFree> out_;
};

// Each value divided by the sum of all values, or all zeros when the sum is 0; returns the sum.
double normalizeFrame(std::span<const double> input, std::span<double> output) {
    double sum = 0.0;
    for (double v : input)
        sum += v;
    if (sum == 0.0) {
        std::fill(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(input.size()), 0.0);
        return sum;
    }
    for (size_t k = 0; k < input.size(); ++k)
        output[k] = input[k] / sum;
    return sum;
}

bool isPowerOfTwo(int64_t n) {
    return n >= 2 && (n & (n - 1)) == 0;
}

// Mean of each group of numChannels interleaved values; an incomplete last group is dropped.
std::vector<float> mixDown(std::span<const float> samples, int32_t numChannels,
                           int32_t numTotalSamples) {
    if (numChannels < 1)
        throw std::invalid_argument("channel count " + std::to_string(numChannels));
    if (numTotalSamples < 0)
        throw std::invalid_argument("sample count " + std::to_string(numTotalSamples));
    std::vector<float> mono(static_cast<size_t>(numTotalSamples), 0.0f);
    const size_t groups = samples.size() / static_cast<size_t>(numChannels);
    if (groups > mono.size())
        throw std::out_of_range("interleaved data hold " + std::to_string(groups) +
                                " samples per channel, the sound only " +
                                std::to_string(numTotalSamples));
    const float divisor = static_cast<float>(numChannels);
    size_t at = 0;
    for (size_t g = 0; g < groups; ++g) {
        float sum = 0.0f;
        for (int32_t c = 0; c < numChannels; ++c)
            sum += samples[at++];
        mono[g] = sum / divisor;
    }
    return mono;
}

} // namespace

std::vector<double> FFTAudio::normalize(std::span<const double> input) {
    std::vector<double> output(input.size());
    normalizeInto(input, output);
    return output;
}

void FFTAudio::normalizeInto(std::span<const double> input, std::span<double> output) {
    amp = normalizeFrame(input, output);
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
        const std::vector<float> mono = mixDown(samples, numChannels, numTotalSamples);

        const auto accuracy = static_cast<size_t>(Globals::accuracy);
        const int32_t n = Globals::spectrumSampleSizes.at(accuracy);
        const int32_t hop = Globals::hopDistances.at(accuracy);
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

        // Frames are independent: they are transformed in parallel, each chunk of frames
        // with its own buffers, and their loudness records are appended in frame order.
        std::vector<double> sums(static_cast<size_t>(frames));
        const auto transformFrames = [&](int64_t first, int64_t last) {
            TransformBuffers buffers(n);
            std::vector<double> magnitudes(bins);
            double* in = buffers.input();
            const fftw_complex* out = buffers.output();
            for (int64_t f = first; f < last; ++f) {
                // (frames - 1) * hop + n <= mono.size(): every frame lies inside the sound.
                const float* frame = mono.data() + static_cast<size_t>(f * hop);
                for (int32_t i = 0; i < n; ++i)
                    in[i] = static_cast<double>(frame[i]) * window[i];
                fft.execute(in, buffers.output());
                for (size_t k = 0; k < bins; ++k) {
                    const double re = out[k][0] * spectrumScale;
                    const double im = out[k][1] * spectrumScale;
                    // The DC term keeps its real part only, divided by sqrt(2); the Nyquist
                    // term, treated alike, lies beyond the kept quarter.
                    const double mag =
                        k == 0 ? std::abs(re / std::numbers::sqrt2) : std::sqrt(re * re + im * im);
                    magnitudes[k] = mag * windowScale;
                }
                sums[static_cast<size_t>(f)] =
                    normalizeFrame(magnitudes, result.frame(static_cast<size_t>(f)));
            }
        };
        constexpr int64_t kFramesPerTask = 64;
        if (frames <= kFramesPerTask) {
            transformFrames(0, frames);
        } else {
            fastscore::forBlocks(
                tbb::blocked_range<int64_t>(0, frames, kFramesPerTask),
                [&](const tbb::blocked_range<int64_t>& r) { transformFrames(r.begin(), r.end()); });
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
