/*
 * Reads and writes raw float recordings and measures how well a known sound matches some stretch
 * of one. The match is computed through FFTs, which keeps long recordings affordable, and is then
 * scaled by the energy of both sounds so that volume does not matter.
 */
#include "AudioCheck.h"

#include <fftw3.h>

#include <cmath>
#include <complex>
#include <fstream>

std::vector<float> readRawFloats(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> out;
    float v;
    // A trailing piece shorter than one float fails the read and is dropped.
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        out.push_back(v);
    return out;
}

bool writeRawFloats(const std::filesystem::path& file, const std::vector<float>& samples) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return static_cast<bool>(out);
}

std::vector<float> channel(const std::vector<float>& interleaved, int channels, int first) {
    std::vector<float> out;
    for (std::size_t i = static_cast<std::size_t>(first); i < interleaved.size();
         i += static_cast<std::size_t>(channels))
        out.push_back(interleaved[i]);
    return out;
}

double bestMatch(const std::vector<float>& haystack, const std::vector<float>& needle) {
    const std::size_t m = needle.size(), n = haystack.size();
    if (m == 0 || n < m) return 0;
    std::size_t size = 1;
    // Room for n + m values keeps the end of the product from wrapping round onto its start: n = 5
    // and m = 3 give size 8.
    while (size < n + m)
        size <<= 1;
    const std::size_t bins = size / 2 + 1;
    std::vector<double> a(size, 0.0), b(size, 0.0), corr(size);
    std::copy(haystack.begin(), haystack.end(), a.begin());
    for (std::size_t i = 0; i < m; ++i)
        b[i] = needle[m - 1 - i]; // reversed: the product's inverse is the correlation
    std::vector<std::complex<double>> fa(bins), fb(bins);
    auto* pa = reinterpret_cast<fftw_complex*>(fa.data());
    auto* pb = reinterpret_cast<fftw_complex*>(fb.data());
    // FFTW_ESTIMATE plans without overwriting the arrays, so they can be filled beforehand.
    fftw_plan p1 = fftw_plan_dft_r2c_1d(static_cast<int>(size), a.data(), pa, FFTW_ESTIMATE);
    fftw_plan p2 = fftw_plan_dft_r2c_1d(static_cast<int>(size), b.data(), pb, FFTW_ESTIMATE);
    fftw_execute(p1);
    fftw_execute(p2);
    for (std::size_t i = 0; i < bins; ++i)
        fa[i] *= fb[i];
    fftw_plan p3 = fftw_plan_dft_c2r_1d(static_cast<int>(size), pa, corr.data(), FFTW_ESTIMATE);
    fftw_execute(p3);
    fftw_destroy_plan(p1);
    fftw_destroy_plan(p2);
    fftw_destroy_plan(p3);

    double needleEnergy = 0;
    for (float v : needle)
        needleEnergy += double(v) * v;
    std::vector<double> prefix(n + 1, 0.0); // running energy of the haystack
    for (std::size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + double(haystack[i]) * haystack[i];
    // Starting at 0 means that a negative correlation is reported as 0.
    double best = 0;
    for (std::size_t k = 0; k + m <= n; ++k) {
        const double energy = prefix[k + m] - prefix[k];
        // A nearly silent stretch would divide by almost nothing.
        if (energy <= 1e-9 * m) continue;
        // The stretch starting at k ends up at index k + m - 1, so for m = 3 the first is corr[2].
        // FFTW's inverse is unscaled, hence the division by size.
        const double c = corr[k + m - 1] / double(size) / std::sqrt(needleEnergy * energy);
        best = std::max(best, c);
    }
    return best;
}
