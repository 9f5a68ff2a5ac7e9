#pragma once
// Small tools for the sound tests: loudness and the strongest frequency of a stretch of a
// clip, and test names made from sound names.
#include <cmath>
#include <fftw3.h>
#include <string>
#include <string_view>
#include <vector>

#include "scene/sounds/Synth.h"

namespace soundtest {

// Root-mean-square level of `seconds` of `s` from `at` on.
inline float rmsAt(const std::vector<float>& s, float at, float seconds) {
    const size_t begin = static_cast<size_t>(sounds::samplesFor(at));
    const size_t end = std::min(s.size(), begin + sounds::samplesFor(seconds));
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += double(s[i]) * s[i];
    return end > begin ? static_cast<float>(std::sqrt(sum / double(end - begin))) : 0.0f;
}

// Frequency (Hz) of the strongest component in a Hann-windowed stretch of 4096 samples
// centred on `at` seconds; the peak bin is refined by parabolic interpolation.
inline float dominantHz(const std::vector<float>& s, float at) {
    constexpr int n = 4096;
    std::vector<double> in(n, 0.0);
    const long centre = sounds::samplesFor(at);
    for (int i = 0; i < n; ++i) {
        const long k = centre - n / 2 + i;
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1));
        if (k >= 0 && k < static_cast<long>(s.size())) in[i] = w * s[static_cast<size_t>(k)];
    }
    std::vector<fftw_complex> out(n / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<double> mag(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        mag[i] = std::hypot(out[i][0], out[i][1]);
    size_t best = 1;
    for (size_t i = 2; i + 1 < mag.size(); ++i)
        if (mag[i] > mag[best]) best = i;
    const double a = mag[best - 1], b = mag[best], c = mag[best + 1];
    const double offset = (a - 2 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return static_cast<float>((best + offset) * sounds::kSampleRate / n);
}

// Pitch (Hz) of a voiced stretch of 2048 samples centred on `at` seconds, between 60 and
// 2500 Hz: the shortest lag whose autocorrelation comes close to the best one, which keeps a
// strong harmonic or a formant from being taken for the fundamental.
inline float pitchHz(const std::vector<float>& s, float at) {
    constexpr long n = 2048;
    const long start = sounds::samplesFor(at) - n / 2;
    auto x = [&](long i) {
        const long k = start + i;
        return k >= 0 && k < static_cast<long>(s.size()) ? double(s[static_cast<size_t>(k)]) : 0.0;
    };
    const long minLag = sounds::kSampleRate / 2500, maxLag = sounds::kSampleRate / 60;
    std::vector<double> r(static_cast<size_t>(maxLag + 2), 0.0);
    double energy = 0.0;
    for (long i = 0; i < n; ++i)
        energy += x(i) * x(i);
    if (energy <= 0.0) return 0.0f;
    for (long lag = minLag; lag <= maxLag + 1; ++lag) {
        double sum = 0.0;
        for (long i = 0; i + lag < n; ++i)
            sum += x(i) * x(i + lag);
        r[static_cast<size_t>(lag)] = sum / energy;
    }
    double best = 0.0;
    for (long lag = minLag; lag <= maxLag; ++lag)
        best = std::max(best, r[static_cast<size_t>(lag)]);
    for (long lag = minLag + 1; lag <= maxLag; ++lag) {
        const double v = r[static_cast<size_t>(lag)];
        if (v >= 0.85 * best && v >= r[static_cast<size_t>(lag - 1)] &&
            v >= r[static_cast<size_t>(lag + 1)])
            return static_cast<float>(sounds::kSampleRate) / static_cast<float>(lag);
    }
    return 0.0f;
}

// "Truck Reversing" -> "TruckReversing": a name GoogleTest accepts for a test case.
inline std::string testName(std::string_view soundName) {
    std::string name;
    for (char c : soundName)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

} // namespace soundtest
