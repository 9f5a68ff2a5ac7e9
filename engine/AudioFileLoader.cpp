#include "engine/AudioFileLoader.h"

#include <sndfile.h>

#include "engine/AudioFileDecoder.h"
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
    std::vector<float> mono;
    std::string why;
    if (!decodeToMono(f, info, mono, why)) return fail(path.string() + ": " + why);
    auto clip = AudioClip::create(path.stem().string(), 0, 1, kDecodedSampleRate);
    clip->assign(std::move(mono), 1, kDecodedSampleRate);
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
