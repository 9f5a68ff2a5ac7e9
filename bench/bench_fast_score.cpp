// Times a whole turn (both extractions and the comparison) of the fast scorer against the
// pair-by-pair computation, at 1 and 2 threads, and prints the figures the scorer is held to:
// speed-ups, the kernel's in-core limit for the entries the matching reads, the peak memory
// of one comparison, and scipy's cdist on the same spectrograms.
//
//   bench_fast_score [--quick]     (--quick runs the slow pair-by-pair turn only for the
//                                   cases with the in-core, memory and scipy figures)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <tbb/global_control.h>

#include "analysis/CompareScript.h"
#include "analysis/FFTAudio.h"
#include "analysis/fast/FastDistances.h"
#include "analysis/fast/FrameKernel.h"
#include "analysis/fast/FrameLayout.h"

// --- heap accounting: every operator new of the process is counted ---------------------------
namespace {
// liveBytes holds the requested sizes of the blocks now allocated, without headers or padding.
// peakBytes is its highest value since the last reset, which peakOfComparison does before it
// measures.
std::atomic<std::size_t> liveBytes{0}, peakBytes{0};
// Room for the block's size ahead of the address handed out. Sixteen bytes rather than the eight
// of a 64-bit size_t keep the 16-byte alignment malloc gives there.
constexpr std::size_t kHeader = 16;

// Stores the size in front of the block so that uncounted can subtract the same amount later, even
// from the forms of delete that are not told a size.
__attribute__((noinline)) void* counted(std::size_t n) {
    void* p = std::malloc(n + kHeader);
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    // fetch_add returns the value before the addition, hence the second n: with 100 bytes live, a
    // request for 50 gives 150.
    const std::size_t now = liveBytes.fetch_add(n) + n;
    std::size_t peak = peakBytes.load();
    // Raises the peak without a lock. A failed exchange reloads `peak` with the current value, so
    // the loop ends once this thread has stored its figure or another has stored one at least as
    // high.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + kHeader;
}
__attribute__((noinline)) void uncounted(void* p) {
    if (!p) return;
    void* base = static_cast<char*>(p) - kHeader;
    // The size has to be read before the block is freed, as the header goes with it.
    liveBytes.fetch_sub(*static_cast<std::size_t*>(base));
    std::free(base);
}
// Over-aligned blocks keep the header just before the address handed out.
__attribute__((noinline)) void* countedAligned(std::size_t n, std::size_t align) {
    // A lead of at least `align` keeps the returned address aligned, and one of at least kHeader
    // leaves room for the size even with small alignments.
    const std::size_t lead = std::max(align, kHeader);
    // aligned_alloc expects a size that is a multiple of the alignment. For 100 bytes at alignment
    // 64 the lead is 64, and 227 / 64 * 64 gives 192.
    const std::size_t total = (lead + n + align - 1) / align * align;
    char* base = static_cast<char*>(std::aligned_alloc(align, total));
    if (!base) throw std::bad_alloc();
    char* p = base + lead;
    *reinterpret_cast<std::size_t*>(p - kHeader) = n;
    const std::size_t now = liveBytes.fetch_add(n) + n;
    std::size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}
// Works out the lead again from `align` to find the start of the block, so the alignment must be
// the one used at allocation. A different one would pass a wrong address to free.
__attribute__((noinline)) void uncountedAligned(void* p, std::size_t align) {
    if (!p) return;
    char* c = static_cast<char*>(p);
    liveBytes.fetch_sub(*reinterpret_cast<std::size_t*>(c - kHeader));
    std::free(c - std::max(align, kHeader));
}
} // namespace

// The aligned operators form a family of their own, since their blocks begin at a different
// distance from the returned address than those of `counted`. Each form of new must be matched by
// a delete that goes to the same pair of helpers.
void* operator new(std::size_t n, std::align_val_t a) {
    return countedAligned(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return countedAligned(n, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::align_val_t a) noexcept {
    uncountedAligned(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::align_val_t a) noexcept {
    uncountedAligned(p, static_cast<std::size_t>(a));
}
void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
    uncountedAligned(p, static_cast<std::size_t>(a));
}
void operator delete[](void* p, std::size_t, std::align_val_t a) noexcept {
    uncountedAligned(p, static_cast<std::size_t>(a));
}

// Replacing the global operators brings library containers into the count as well. Direct calls to
// malloc do not pass through here and are not counted.
void* operator new(std::size_t n) {
    return counted(n);
}
void* operator new[](std::size_t n) {
    return counted(n);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A siren-like original: a tone sweeping up and down with a little hiss.
std::vector<float> siren(double seconds, unsigned seed) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::mt19937 rng(seed);
    std::normal_distribution<float> hiss(0.0f, 0.01f);
    std::vector<float> s(n);
    double phase = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        // Sweeps between 400 and 1400 Hz, 0.7 times a second.
        const double f = 900.0 + 500.0 * std::sin(2.0 * std::numbers::pi * 0.7 * t / kRate);
        // The phase is counted in cycles, not radians; the factor 2 pi comes in at the sine.
        // Accumulating it avoids jumps as the frequency moves.
        phase += f / kRate;
        s[t] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * phase)) + hiss(rng);
    }
    return s;
}

// A player's imitation: late by a quarter second, off pitch, unsteady and noisy.
std::vector<float> imitation(double seconds, unsigned seed) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    // 11025 samples of silence before the tone; the noise added below covers them too.
    const std::size_t delay = kRate / 4;
    std::mt19937 rng(seed);
    std::normal_distribution<float> hiss(0.0f, 0.06f);
    std::vector<float> s(n);
    double phase = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        float v = 0.0f;
        if (t >= delay) {
            // Time runs from the onset of the tone, so the sweep starts at its own beginning
            // however long the delay is.
            const double u = static_cast<double>(t - delay) / kRate;
            // Between 510 and 1410 Hz, at a slightly slower rate than the original's sweep, so the
            // two drift apart over time.
            const double f = 960.0 + 450.0 * std::sin(2.0 * std::numbers::pi * 0.66 * u);
            phase += f / kRate;
            // The loudness wavers between 0.15 and 0.45, and a second harmonic at 0.3 of the
            // tone's strength changes the timbre.
            v = static_cast<float>((0.3 + 0.15 * std::sin(9.0 * u)) *
                                   (std::sin(2.0 * std::numbers::pi * phase) +
                                    0.3 * std::sin(4.0 * std::numbers::pi * phase)));
        }
        s[t] = v + hiss(rng);
    }
    return s;
}

// White noise: an imitation that matches nothing.
std::vector<float> hiss(double seconds, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    for (float& x : s)
        x = noise(rng);
    return s;
}

// Everything one turn produces. The spectrograms and the loudness list are kept so that later
// measurements can repeat the comparison without extracting again.
struct Turn {
    Spectrogram original, mimic;
    std::shared_ptr<std::vector<Amplitudes>> loudness;
    std::vector<MatchedData> records;
    float score = 0.0f;
    int32_t shift = 0;
};

// Both extractions, as the turn pipeline runs them, then the comparison.
Turn playTurn(const std::vector<float>& original, const std::vector<float>& mimic, bool fast) {
    Turn t;
    t.loudness = std::make_shared<std::vector<Amplitudes>>();
    t.original = FFTAudio().GetFullSpectrumThreadedTask(
        original, 1, static_cast<int32_t>(original.size()), 0.0f, true, *t.loudness);
    // The list is put in order here, between extraction and comparison, and is then handed to the
    // script through the shared pointer.
    sortLoudestFirst(*t.loudness);
    t.mimic = FFTAudio().GetFullSpectrumThreadedTask(mimic, 1, static_cast<int32_t>(mimic.size()),
                                                     0.0f, false);
    // The comparison receives one record per frame of the original, so the vector gets its size
    // beforehand.
    t.records.resize(t.original.frames());
    CompareScript script(t.loudness);
    // The only step in which the two kinds of turn differ; extraction and sorting are common to
    // both, so a difference in results comes from the comparison.
    t.score = fast ? script.compareSounds(t.original, t.mimic, t.records)
                   : script.compareSoundsDense(t.original, t.mimic, t.records);
    // Read after the comparison, from the same script object that ran it.
    t.shift = script.shift;
    return t;
}

// Compares representations rather than values: 0.0 and -0.0 count as different, and a NaN equals a
// NaN with the same bits. Float arguments widen to double exactly, so no difference is lost.
bool sameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// Demands identical results, not close ones: score, shift, number of records and each field
// compared below must agree, with floating-point values checked bit for bit.
bool sameResult(const Turn& x, const Turn& y) {
    if (!sameBits(x.score, y.score) || x.shift != y.shift || x.records.size() != y.records.size())
        return false;
    for (std::size_t i = 0; i < x.records.size(); ++i) {
        const MatchedData &p = x.records[i], &q = y.records[i];
        if (p.origIndex != q.origIndex || p.mimicIndex != q.mimicIndex ||
            p.scoreRound != q.scoreRound || p.matched != q.matched ||
            !sameBits(p.scoreVal, q.scoreVal) || !sameBits(p.scorePenalty, q.scorePenalty) ||
            !sameBits(p.normAmp, q.normAmp))
            return false;
    }
    return true;
}

// Takes the minimum because other load on the machine can only add time. `f` runs exactly `runs`
// times, so effects it has on captured variables remain after the call.
template <class F> double bestOf(int runs, F f) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, secondsSince(t0));
    }
    return best;
}

// Counts the distinct entries the matching reads.
struct CountingMatrix {
    const DistanceMatrix& m;
    // One flag per entry, row after row. `m` is declared first and so is already bound when its
    // sizes are read here. The members are mutable because the matching reads through a const
    // operator.
    mutable std::vector<uint8_t> seen = std::vector<uint8_t>(m.rows() * m.cols(), 0);
    mutable std::size_t distinct = 0;
    std::size_t rows() const { return m.rows(); }
    std::size_t cols() const { return m.cols(); }
    double operator()(std::size_t i, std::size_t j) const {
        uint8_t& s = seen[i * m.cols() + j];
        // Adds one on the first read of an entry and nothing on later ones, so repeated reads do
        // not raise the count.
        distinct += s == 0;
        s = 1;
        return m(i, j);
    }
};

// Seconds per entry of one kernel pass over one block and row that stay in cache, best of
// `trials` timings.
double kernelSecondsPerEntry(int trials) {
    // One row of 256 values and one block of kBlockColumns rows of the same length, filled from a
    // fixed seed so that every call times the same data.
    std::vector<double> a(256), b(fastscore::kBlockColumns * 256);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(0.0, 0.01);
    for (double& x : a)
        x = u(rng);
    for (double& x : b)
        x = u(rng);
    const fastscore::FloatRows row({a.data(), 1, 256});
    const fastscore::ColumnBlocks block({b.data(), fastscore::kBlockColumns, 256});
    const fastscore::BlockKernel kernel = fastscore::blockKernel();
    double out[fastscore::kBlockColumns], sink = 0.0;
    constexpr int kPasses = 200000;
    const double s = bestOf(trials, [&] {
        for (int r = 0; r < kPasses; ++r) {
            kernel(row.row(0), block.block(0), 256, out);
            // Using a different output each pass ties the result to the kernel's work, so that the
            // calls cannot be optimised away.
            sink += out[r % fastscore::kBlockColumns];
        }
    });
    // Makes `sink` matter to the program's output, without which the whole loop could be removed
    // as unused.
    if (sink == 42.0) std::puts("");
    // Each pass produces kBlockColumns distances, so the time is divided by passes times columns.
    return s / (static_cast<double>(kPasses) * fastscore::kBlockColumns);
}

struct PeakOfComparison {
    double megabytes;
    fastscore::LazyDistanceMatrix::Stats stats;
};

// Peak heap of one comparison on 2 threads, beyond the two spectrograms it is given.
PeakOfComparison peakOfComparison(const Spectrogram& a, const Spectrogram& b,
                                  const std::shared_ptr<std::vector<Amplitudes>>& loudness) {
    tbb::global_control two(tbb::global_control::max_allowed_parallelism, 2);
    std::vector<MatchedData> r(a.frames());
    CompareScript script(loudness);
    // Taken after the records and the script exist, so neither they nor the spectrograms count
    // towards the figure.
    const std::size_t base = liveBytes.load();
    // Resetting the peak to the current level discards higher peaks from earlier work. No other
    // measurement may run at the same time, as both counters belong to the whole process.
    peakBytes.store(base);
    fastscore::LazyDistanceMatrix::Stats stats;
    {
        const fastscore::FastDistances m(a, b, *loudness, Globals::difficulty);
        script.calculateScoreFromDistanceMatrixV2(m, nullptr, nullptr, r);
        // The statistics are copied while the matrix still exists. The peak outlasts the scope,
        // because freeing lowers only liveBytes.
        stats = m.stats();
    }
    return {static_cast<double>(peakBytes.load() - base) / 1e6, stats};
}

// Writes bare doubles with no shape, so the reader must know the number of bins.
bool writeFrames(const std::string& path, const Spectrogram& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const auto v = s.values();
    const bool ok = std::fwrite(v.data(), sizeof(double), v.size(), f) == v.size();
    // The file is closed even after a short write. The result of closing counts too, since
    // buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// scipy's cdist over the same frames, best of three, in seconds; negative when unavailable.
double scipySeconds(const Spectrogram& original, const Spectrogram& mimic) {
    // A writable array is required, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/soundalike-bench-XXXXXX";
    if (!mkdtemp(dir)) return -1.0;
    const std::string a = std::string(dir) + "/original.f64", b = std::string(dir) + "/mimic.f64";
    double seconds = -1.0;
    if (writeFrames(a, original) && writeFrames(b, mimic)) {
        // Debian's interpreter carries python3-scipy; a python3 earlier on PATH may not.
        const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        // The clock is read inside Python around cdist alone, which leaves out starting the
        // interpreter and loading the files. The start time is the lambda's argument and so is
        // taken before the call; the tuple then evaluates cdist before the elapsed time.
        const std::string cmd = std::string(python) +
                                " -c \"import sys,time,numpy as np;"
                                "from scipy.spatial.distance import cdist;"
                                "a=np.fromfile(sys.argv[1]).reshape(-1," +
                                std::to_string(original.bins()) +
                                ");"
                                "b=np.fromfile(sys.argv[2]).reshape(-1," +
                                std::to_string(mimic.bins()) +
                                ");"
                                "best=min((lambda "
                                "t:(cdist(a,b,'cityblock'),time.perf_counter()-t)[1])(time.perf_"
                                "counter()) for _ in range(3));"
                                "print(best)\" " +
                                a + " " + b + " 2>/dev/null";
        if (FILE* p = popen(cmd.c_str(), "r")) {
            // Output that is not a number, as when the import fails and nothing is printed, gives
            // -1, and so does a failing exit status below.
            if (std::fscanf(p, "%lf", &seconds) != 1) seconds = -1.0;
            if (pclose(p) != 0) seconds = -1.0;
        }
    }
    // The files go first, because rmdir removes only an empty directory. This also runs after a
    // failed write or command.
    std::remove(a.c_str());
    std::remove(b.c_str());
    rmdir(dir);
    return seconds;
}

struct Case {
    const char* name;
    Globals::Accuracy accuracy;
    double originalSeconds, mimicSeconds;
    bool full; // in-core, memory and scipy figures too
};

// Sets the globals before any extraction, then times the fast turn, the pair-by-pair turn for
// checking and, for full cases, the finer figures. The later parts reuse the spectrograms and
// loudness of the last fast turn.
void run(const Case& c, bool quick) {
    Globals::accuracy = c.accuracy;
    Globals::difficulty = Globals::Difficulty::Easy;
    const std::vector<float> original = siren(c.originalSeconds, 1);
    const std::vector<float> mimic = imitation(c.mimicSeconds, 2);

    // The thread counts alternate run by run, so that a change in the machine's load
    // weighs on both alike; the best run of each counts. The kernel's in-core figure is
    // timed in every run as well, so that it meets the same changes of load as the turns.
    Turn fastTurn;
    double fast1 = 1e300, fast2 = 1e300, extract1 = 1e300, extract2 = 1e300, perEntry = 1e300;
    for (int run = 0; run < 9; ++run)
        for (int threads : {1, 2}) {
            // The limit holds only while this object lives, so each pass of the loop sets its own
            // thread count.
            tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
            // The previous turn's result is let go outside the timing: freeing it is no part
            // of the turn.
            Turn next;
            const double turn = bestOf(1, [&] { next = playTurn(original, mimic, true); });
            // The old result is released by this assignment, after the clock has stopped.
            fastTurn = std::move(next);
            // Times the two extractions again on their own, without sorting or comparison, to show
            // how much of a turn they take.
            const double extract = bestOf(1, [&] {
                std::vector<Amplitudes> amps;
                FFTAudio().GetFullSpectrumThreadedTask(
                    original, 1, static_cast<int32_t>(original.size()), 0.0f, true, amps);
                FFTAudio().GetFullSpectrumThreadedTask(mimic, 1, static_cast<int32_t>(mimic.size()),
                                                       0.0f, false);
            });
            (threads == 1 ? fast1 : fast2) = std::min(threads == 1 ? fast1 : fast2, turn);
            (threads == 1 ? extract1 : extract2) =
                std::min(threads == 1 ? extract1 : extract2, extract);
            if (c.full && threads == 1) perEntry = std::min(perEntry, kernelSecondsPerEntry(1));
        }
    std::printf("\n%s: %zu x %zu frames, score %.3f, kernel %s\n", c.name,
                fastTurn.original.frames(), fastTurn.mimic.frames(), fastTurn.score,
                fastscore::blockKernelName());
    std::printf("  fast turn            1 thread %8.1f ms   2 threads %8.1f ms   (extractions %.1f "
                "and %.1f ms)\n",
                fast1 * 1e3, fast2 * 1e3, extract1 * 1e3, extract2 * 1e3);
    if (!quick || c.full) {
        // The straightforward computation is serial.
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        Turn dense;
        // Run once only, as this is the slow path; its result also serves to check the fast one.
        const double slow = bestOf(1, [&] { dense = playTurn(original, mimic, false); });
        std::printf("  pair-by-pair turn    %8.1f ms, 1 thread (score %.3f; score, shift and "
                    "records %s)\n",
                    slow * 1e3, dense.score, sameResult(dense, fastTurn) ? "the same" : "DIFFER");
        std::printf("  speed-up             1 thread %6.1fx      2 threads %6.1fx\n", slow / fast1,
                    slow / fast2);
    }
    // The remaining figures reuse what was measured above, `perEntry` among them, which is set
    // only for full cases.
    if (!c.full) return;

    const Spectrogram& a = fastTurn.original;
    const Spectrogram& b = fastTurn.mimic;
    // The comparison alone, and what the matching actually reads.
    double compare1 = 1e300, compare2 = 1e300;
    for (int run = 0; run < 9; ++run)
        for (int threads : {1, 2}) {
            tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
            const double t = bestOf(1, [&] {
                // Creating the records and the script is part of the timed comparison.
                std::vector<MatchedData> r(a.frames());
                CompareScript(fastTurn.loudness).compareSounds(a, b, r);
            });
            (threads == 1 ? compare1 : compare2) = std::min(threads == 1 ? compare1 : compare2, t);
        }
    const DistanceMatrix dense = CompareScript::compareDistanceMatrix(a, b);
    // The matching runs on finished distances here, so the count reflects which entries it asks
    // for and not how they are computed. `dense` must outlive the wrapper, which holds only a
    // reference.
    CountingMatrix counting{dense};
    {
        std::vector<MatchedData> r(a.frames());
        CompareScript(fastTurn.loudness)
            .calculateScoreFromDistanceMatrixV2(counting, nullptr, nullptr, r);
    }
    const double entries = static_cast<double>(a.frames()) * static_cast<double>(b.frames());
    // Three further timings can only lower the figure, which makes the limit stricter.
    perEntry = std::min(perEntry, kernelSecondsPerEntry(3));
    // The least time one core would need for the entries read: at 2 ns each, a million entries
    // take 2 ms.
    const double limit = perEntry * static_cast<double>(counting.distinct);
    std::printf("  entries read         %zu of %.0f (%.1f %%)\n", counting.distinct, entries,
                100.0 * static_cast<double>(counting.distinct) / entries);
    std::printf("  in-core limit        %.2f ns per entry (one kernel pass over a cached block, 1 "
                "thread) x entries read = %.1f ms on 1 core, %.1f ms on 2 cores\n",
                perEntry * 1e9, limit * 1e3, limit / 2 * 1e3);
    // Two threads are held to half the limit, as two cores could share the work. With a limit of
    // 10 ms, a two-thread turn of 8 ms prints as 1.60x, and as 0.80x the one-core limit.
    std::printf("  vs the limit         whole turn: 1 thread %.1f ms = %.2fx, 2 threads %.1f ms = "
                "%.2fx (%.2fx the 1-core limit)\n",
                fast1 * 1e3, fast1 / limit, fast2 * 1e3, fast2 / (limit / 2), fast2 / limit);
    std::printf("                       comparison: 1 thread %.1f ms = %.2fx, 2 threads %.1f ms = "
                "%.2fx (%.2fx the 1-core limit)\n",
                compare1 * 1e3, compare1 / limit, compare2 * 1e3, compare2 / (limit / 2),
                compare2 / limit);

    {
        // Compared with the dense matrix at 8 bytes per entry: 1000 x 1000 frames would take 8 MB.
        const PeakOfComparison p = peakOfComparison(a, b, fastTurn.loudness);
        std::printf(
            "  peak memory          %.1f MB, 2 threads (dense matrix %.1f MB); blocks computed %zu "
            "(%.2fx the entries read), kept at the end %zu, read and dropped %zu\n",
            p.megabytes, entries * 8 / 1e6, p.stats.computedBlocks,
            p.stats.computedBlocks * 32.0 / static_cast<double>(counting.distinct),
            p.stats.storedBlocks, p.stats.heldBlocks);
    }
    // An imitation that matches nothing leaves every frame unpaired through all nine rounds,
    // which read the widest windows of every row: the most a comparison of this size keeps.
    {
        const std::vector<float> noise = hiss(c.mimicSeconds, 3);
        // Extracted under the accuracy set at the start of this function, so its frames are
        // comparable with the original's.
        const Spectrogram n = FFTAudio().GetFullSpectrumThreadedTask(
            noise, 1, static_cast<int32_t>(noise.size()), 0.0f, false);
        double seconds = 1e300;
        float score = 0.0f;
        for (int run = 0; run < 3; ++run) {
            tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            std::vector<MatchedData> r(a.frames());
            seconds = std::min(seconds, bestOf(1, [&] {
                                   score = CompareScript(fastTurn.loudness).compareSounds(a, n, r);
                               }));
        }
        // Measured in a separate run on 2 threads, whereas the time above is for one; the counting
        // of memory therefore does not share a run with the clock.
        const PeakOfComparison p = peakOfComparison(a, n, fastTurn.loudness);
        std::printf(
            "  matching nothing     noise as the imitation (score %.3f): comparison %.1f ms "
            "on 1 thread, peak memory %.1f MB, blocks computed %zu\n",
            score, seconds * 1e3, p.megabytes, p.stats.computedBlocks);
    }

    const double scipy = scipySeconds(a, b);
    double full1 = 0, full2 = 0;
    {
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        DistanceMatrix out;
        // Computes every entry, as cdist does, which makes this the like-for-like comparison. The
        // matching's own time is printed beside it because it needs only part of the matrix.
        full1 = bestOf(3, [&] { out = fastscore::fullDistanceMatrix(a, b); });
    }
    {
        tbb::global_control two(tbb::global_control::max_allowed_parallelism, 2);
        DistanceMatrix out;
        full2 = bestOf(3, [&] { out = fastscore::fullDistanceMatrix(a, b); });
    }
    // A negative time means that scipy could not be run, and the ratios would have no meaning.
    if (scipy > 0)
        std::printf(
            "  scipy cdist          %.1f ms (1 thread); ours: whole matrix %.1f ms on 1 thread "
            "(%.1fx faster), %.1f ms on 2 (%.1fx); the matching's reads %.1f ms on 1 "
            "thread (%.1fx)\n",
            scipy * 1e3, full1 * 1e3, scipy / full1, full2 * 1e3, scipy / full2, compare1 * 1e3,
            scipy / compare1);
    else
        std::printf("  scipy cdist          unavailable (python3-scipy not installed)\n");
}

} // namespace

int main(int argc, char** argv) {
    // Only the first argument is looked at; anything else there is ignored and gives the complete
    // run.
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    const Case cases[] = {
        {"10 s vs 10 s, Detailed", Globals::Accuracy::Detailed, 10.0, 10.0, true},
        {"3 s vs 10 s, Detailed", Globals::Accuracy::Detailed, 3.0, 10.0, true},
        {"10 s vs 10 s, Standard", Globals::Accuracy::Standard, 10.0, 10.0, false},
        {"10 s vs 10 s, Basic", Globals::Accuracy::Basic, 10.0, 10.0, false},
    };
    std::printf("%u hardware threads; every figure names the threads it was given "
                "(tbb::global_control)\n",
                std::thread::hardware_concurrency());
    for (const Case& c : cases)
        run(c, quick);
    return 0;
}
