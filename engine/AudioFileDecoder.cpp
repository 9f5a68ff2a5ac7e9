#include "engine/AudioFileDecoder.h"

#include <fcntl.h>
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

#include "engine/Resampler.h"

namespace engine {

namespace {

// Values read per block, whatever the channel count: 256 KiB of interleaved samples.
constexpr sf_count_t kBlockValues = 65536;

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
