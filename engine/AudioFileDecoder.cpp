#include "engine/AudioFileDecoder.h"

#include <fcntl.h>
#include <samplerate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// Values read per block, whatever the channel count: 256 KiB of interleaved samples.
constexpr sf_count_t kBlockValues = 65536;
// Output frames the resampler may write per call.
constexpr long kResampleChunk = 16384;

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

std::string tooLong(double lengthSeconds) {
    // Rounded up, so that the length shown is never the limit itself.
    return "the sound lasts " + seconds(std::ceil(lengthSeconds * 10.0) / 10.0) +
           " s, longer than the " + seconds(kMaxSoundSeconds) + " s a sound may last";
}

// Streams one channel from the file's rate to the game's, block by block.
class Resampler {
  public:
    explicit Resampler(int sourceRate)
        : ratio_(double(kDecodedSampleRate) / double(sourceRate)), out_(kResampleChunk) {
        int err = 0;
        state_.reset(src_new(SRC_SINC_MEDIUM_QUALITY, 1, &err));
        if (!state_) error_ = src_strerror(err);
    }
    const std::string& error() const { return error_; }

    // Converts count values (none at the end, with last set) and appends the result.
    bool push(const float* in, long count, bool last, std::vector<float>& dest) {
        // libsamplerate flushes nothing when it is given no input buffer at all.
        static const float none = 0.0f;
        SRC_DATA d{};
        d.data_in = in ? in : &none;
        d.input_frames = count;
        d.src_ratio = ratio_;
        d.end_of_input = last ? 1 : 0;
        for (;;) {
            d.data_out = out_.data();
            d.output_frames = kResampleChunk;
            if (const int err = src_process(state_.get(), &d)) {
                error_ = src_strerror(err);
                return false;
            }
            dest.insert(dest.end(), out_.begin(), out_.begin() + d.output_frames_gen);
            d.data_in += d.input_frames_used;
            d.input_frames -= d.input_frames_used;
            if (d.input_frames > 0) continue;
            // At the end the filter's tail keeps coming until it is empty.
            if (!last || d.output_frames_gen == 0) return true;
        }
    }

  private:
    struct Deleter {
        void operator()(SRC_STATE* s) const { src_delete(s); }
    };
    double ratio_;
    std::unique_ptr<SRC_STATE, Deleter> state_;
    std::vector<float> out_;
    std::string error_;
};

} // namespace

float finiteSample(float v) {
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, -1.0f, 1.0f);
}

bool decodeToMono(SNDFILE* file, const SF_INFO& info, std::vector<float>& mono,
                  std::string& error) {
    mono.clear();
    const auto fail = [&](std::string why) {
        mono.clear();
        mono.shrink_to_fit();
        error = std::move(why);
        return false;
    };
    if (info.channels < 1 || info.frames < 0) return fail("no audio in the file");
    if (info.samplerate < kMinSourceRate || info.samplerate > kMaxSourceRate)
        return fail("unsupported sample rate " + std::to_string(info.samplerate) + " Hz (" +
                    std::to_string(kMinSourceRate) + " to " + std::to_string(kMaxSourceRate) +
                    " Hz are read)");
    const double rate = info.samplerate;
    const auto maxFrames = static_cast<sf_count_t>(kMaxSoundSeconds * rate);
    // A stream of unknown length says so with the largest count; it is held to the limit
    // while it is read.
    const bool lengthKnown = info.frames != SF_COUNT_MAX;
    if (lengthKnown && info.frames > maxFrames) return fail(tooLong(double(info.frames) / rate));

    const bool resample = info.samplerate != kDecodedSampleRate;
    std::optional<Resampler> resampler;
    if (resample) {
        resampler.emplace(info.samplerate);
        if (!resampler->error().empty()) return fail("cannot resample: " + resampler->error());
    }
    if (lengthKnown)
        mono.reserve(static_cast<size_t>(
                         std::ceil(double(info.frames) * double(kDecodedSampleRate) / rate)) +
                     16);

    const int channels = info.channels;
    const sf_count_t blockFrames = std::max<sf_count_t>(1, kBlockValues / channels);
    std::vector<float> block(static_cast<size_t>(blockFrames * channels));
    std::vector<float> mixed(static_cast<size_t>(blockFrames));
    sf_count_t total = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, block.data(), blockFrames);
        if (got < 0) return fail(sf_strerror(file));
        if (got == 0) break;
        total += got;
        if (total > maxFrames) return fail(tooLong(double(total) / rate));
        // The mean of each frame's channels, summed in order in single precision, as the
        // analysis and the trimming mix down.
        const float* v = block.data();
        for (sf_count_t f = 0; f < got; ++f) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += finiteSample(*v++);
            mixed[static_cast<size_t>(f)] = channels == 1 ? sum : sum / float(channels);
        }
        if (!resample) {
            mono.insert(mono.end(), mixed.begin(), mixed.begin() + got);
        } else if (!resampler->push(mixed.data(), static_cast<long>(got), false, mono)) {
            return fail("cannot resample: " + resampler->error());
        }
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) return fail(sf_strerror(file));
    if (resample) {
        if (!resampler->push(nullptr, 0, true, mono))
            return fail("cannot resample: " + resampler->error());
        // The filter may ring a little past full scale.
        for (float& s : mono)
            s = finiteSample(s);
    }
    return true;
}

bool decodeFileToMono(const std::filesystem::path& path, std::vector<float>& mono,
                      std::string& error) {
    mono.clear();
    const auto fail = [&](std::string why) {
        error = std::move(why);
        return false;
    };
    // Not blocking: a pipe or a device in a sound's place is refused at once instead of
    // holding its reading thread for ever.
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
        int handOver() { return std::exchange(fd, -1); }
    } descriptor{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (descriptor.fd < 0) return fail(std::generic_category().message(errno));
    struct stat status {};
    if (::fstat(descriptor.fd, &status) != 0) return fail(std::generic_category().message(errno));
    if (S_ISDIR(status.st_mode)) return fail("it is a folder");
    if (!S_ISREG(status.st_mode)) return fail("it is not a regular file");
    // From here on libsndfile owns the descriptor: it closes it with the file, and at once when
    // the open fails (whatever it is told; closing it again could close another thread's file).
    // The reason of a failed open it keeps in one buffer for the whole process, which another
    // thread's failure may overwrite meanwhile: the reason given here is this file's.
    SF_INFO info{};
    SNDFILE* raw = sf_open_fd(descriptor.handOver(), SFM_READ, &info, SF_TRUE);
    if (!raw)
        return fail("it is not a sound file that can be read (an unknown format, an unsupported "
                    "encoding or a damaged file)");
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(raw, sf_close);
    return decodeToMono(file.get(), info, mono, error);
}

} // namespace engine
