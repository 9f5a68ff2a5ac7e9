/*
 * Turns sound files into clips, on the calling thread or on a pool thread. Both ways go through
 * loadWav(), which runs the test gate, decodes to mono and wraps the samples in a clip. The
 * asynchronous form publishes its result through the request's done_ flag.
 */
#include "engine/AudioFileLoader.h"

#include <mutex>

#include "engine/AudioFileDecoder.h"
#include "engine/TaskPool.h"

namespace engine {

namespace {
// Never destroyed: a read thread left stuck on a file may still come here after main ends.
struct Gate {
    std::mutex mutex;
    std::shared_ptr<const AudioFileLoader::ReadGate> gate;
};
Gate& gate() {
    static auto* g = new Gate;
    return *g;
}
// Returns a shared copy so that the gate runs outside the lock: a stalled gate does not block its
// replacement, and a replaced one lives until its call returns.
std::shared_ptr<const AudioFileLoader::ReadGate> currentGate() {
    std::lock_guard lock(gate().mutex);
    return gate().gate;
}
} // namespace

void AudioFileLoader::setReadGateForTest(ReadGate g) {
    auto made = g ? std::make_shared<const ReadGate>(std::move(g)) : nullptr;
    std::lock_guard lock(gate().mutex);
    gate().gate = std::move(made);
}

std::shared_ptr<AudioClip> AudioFileLoader::loadWav(const std::filesystem::path& path,
                                                    std::string* error) {
    if (const auto g = currentGate()) (*g)(path);
    std::vector<float> mono;
    std::string why;
    if (!decodeFileToMono(path, mono, why)) {
        if (error) *error = path.string() + ": " + why;
        return nullptr;
    }
    // Starts with no frames because assign() moves the decoded samples in and sets the length.
    auto clip = AudioClip::create(path.stem().string(), 0, 1, kDecodedSampleRate);
    clip->assign(std::move(mono), 1, kDecodedSampleRate);
    return clip;
}

std::shared_ptr<AudioFileLoader::Request>
AudioFileLoader::loadWavAsync(const std::filesystem::path& path) {
    auto req = std::make_shared<Request>();
    req->path_ = path;
    // The task holds its own reference, so the caller may drop the request before the read ends.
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
        // Must come last: this release store pairs with the acquire in done(), so a poller that
        // sees true also sees clip_ and error_ complete.
        req->done_.store(true, std::memory_order_release);
    });
    return req;
}

} // namespace engine
