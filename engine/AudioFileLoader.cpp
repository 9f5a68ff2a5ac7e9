#include "engine/AudioFileLoader.h"

#include <sndfile.h>

#include "engine/TaskPool.h"

namespace engine {

std::shared_ptr<AudioClip> AudioFileLoader::loadWav(const std::filesystem::path& path,
                                                    std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<AudioClip> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return fail(std::string("cannot open ") + path.string() + ": " + sf_strerror(nullptr));
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{f};
    if (info.channels < 1 || info.channels > 64 || info.samplerate < 1 || info.frames < 0)
        return fail("bad format in " + path.string());
    // A sound longer than an hour is not one of ours: refuse rather than allocate gigabytes.
    if (info.frames > sf_count_t(info.samplerate) * 3600) return fail("too long: " + path.string());
    std::vector<float> data(std::size_t(info.frames) * std::size_t(info.channels));
    sf_count_t got = data.empty() ? 0 : sf_readf_float(f, data.data(), info.frames);
    if (got < 0) return fail("cannot read " + path.string());
    data.resize(std::size_t(got) * std::size_t(info.channels));
    auto clip = AudioClip::create(path.stem().string(), 0, info.channels, info.samplerate);
    clip->assign(std::move(data), info.channels, info.samplerate);
    return clip;
}

std::shared_ptr<AudioFileLoader::Request>
AudioFileLoader::loadWavAsync(const std::filesystem::path& path) {
    auto req = std::make_shared<Request>();
    req->path_ = path;
    TaskPool::runBlocking([req] {
        req->started_.store(true, std::memory_order_release);
        std::string err;
        try {
            req->clip_ = loadWav(req->path_, &err);
        } catch (const std::exception& e) {
            req->clip_ = nullptr;
            err = e.what();
        }
        req->error_ = err;
        req->done_.store(true, std::memory_order_release);
    });
    return req;
}

} // namespace engine
