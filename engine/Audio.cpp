/*
 * Holds sound data and works out from elapsed game time which playbacks are sounding. A clip is
 * ready from creation or filled by its loader, at the latest when it is played. Playing records a
 * voice with its clip and start time; sounding() compares the time since then with the clip's
 * length, so no per-frame update is needed. isPlaying(), time() and voices() all rest on that
 * test.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"

namespace engine {

namespace {
// Without an engine the time is always 0, so a voice started then does not advance.
double now() {
    auto* e = Engine::instance();
    return e ? e->timeExact() : 0.0;
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::create(std::string name, int lengthSamples, int channels,
                                             int frequency, bool stream) {
    if (lengthSamples < 0 || channels < 1 || frequency < 1)
        throw std::invalid_argument("AudioClip::create: bad length, channels or frequency");
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->name = std::move(name);
    c->samples_ = lengthSamples;
    c->channels_ = channels;
    c->frequency_ = frequency;
    c->stream_ = stream;
    c->data_.assign(std::size_t(lengthSamples) * std::size_t(channels), 0.f);
    return c;
}

std::shared_ptr<AudioClip> AudioClip::createDeferred(std::string name, int lengthSamples,
                                                     int channels, int frequency,
                                                     std::function<bool(AudioClip&)> load) {
    // Created with 0 frames so that no silence is allocated; the declared length is set
    // afterwards, which lets length() answer before the data are loaded.
    auto c = create(std::move(name), 0, channels, frequency);
    c->samples_ = lengthSamples;
    c->loader_ = std::move(load);
    c->state_ = LoadState::Unloaded;
    return c;
}

void AudioClip::assign(std::vector<float> values, int channels, int frequency) {
    if (channels < 1 || frequency < 1)
        throw std::invalid_argument("AudioClip::assign: bad channels or frequency");
    channels_ = channels;
    frequency_ = frequency;
    // The division drops an incomplete last frame: 7 values in 2 channels make 3 frames, and the
    // resize keeps 6 values.
    samples_ = int(values.size() / std::size_t(channels));
    values.resize(std::size_t(samples_) * std::size_t(channels));
    data_ = std::move(values);
    state_ = LoadState::Loaded;
}

namespace {
// Calls f(clipIndex, valueIndex, count) for the runs of n values from pos, wrapping round.
template <class F> void wrappedRuns(std::size_t pos, std::size_t n, std::size_t total, F f) {
    // Only the first run starts at pos, later ones at 0. With total 10, pos 8 and n 5 the calls
    // are f(8, 0, 2) and f(0, 2, 3). The caller must ensure pos < total, since an empty run would
    // never end the loop; usable() does that.
    for (std::size_t done = 0; done < n; pos = 0) {
        std::size_t run = std::min(n - done, total - pos);
        f(pos, done, run);
        done += run;
    }
}
} // namespace

bool AudioClip::usable(int offsetSamples) const {
    return state_ == LoadState::Loaded && !data_.empty() && offsetSamples >= 0 &&
           offsetSamples < samples_;
}

bool AudioClip::getData(float* out, std::size_t n, int offsetSamples) const {
    if (!usable(offsetSamples)) return false;
    wrappedRuns(std::size_t(offsetSamples) * std::size_t(channels_), n, data_.size(),
                [&](std::size_t at, std::size_t i, std::size_t run) {
                    std::copy_n(data_.begin() + std::ptrdiff_t(at), run, out + i);
                });
    return true;
}

bool AudioClip::getData(std::vector<float>& out, int offsetSamples) const {
    return getData(out.data(), out.size(), offsetSamples);
}

bool AudioClip::setData(const float* values, std::size_t n, int offsetSamples) {
    if (!usable(offsetSamples)) return false;
    wrappedRuns(std::size_t(offsetSamples) * std::size_t(channels_), n, data_.size(),
                [&](std::size_t at, std::size_t i, std::size_t run) {
                    std::copy_n(values + i, run, data_.begin() + std::ptrdiff_t(at));
                });
    return true;
}

bool AudioClip::loadAudioData() {
    // Only Loaded returns early, so a clip whose load failed runs its loader again on the next
    // call.
    if (state_ == LoadState::Loaded) return true;
    if (!loader_) return false;
    state_ = LoadState::Loading;
    bool ok = false;
    int declared = samples_;
    guarded("AudioClip::loadAudioData", [&] { ok = loader_(*this); });
    // A loader that called assign() has already set Loaded along with its own shape, which is left
    // alone here.
    if (ok && state_ != LoadState::Loaded) {
        // The loader filled data_ directly: keep the declared shape.
        samples_ = channels_ > 0 ? int(data_.size() / std::size_t(channels_)) : 0;
        // With no data the declared length is restored, and the resize below fills it with
        // silence.
        if (samples_ == 0) samples_ = declared;
        data_.resize(std::size_t(samples_) * std::size_t(channels_), 0.f);
        state_ = LoadState::Loaded;
    }
    if (!ok) {
        state_ = LoadState::Failed;
        Log::error("LoadAudioData failed " + name);
    }
    return ok;
}

bool AudioClip::unloadAudioData() {
    // Without a loader the data could not be brought back, so they are kept. After an unload
    // samples_ still holds the length, but getData() and setData() refuse until the next load.
    if (!loader_) return false;
    data_.clear();
    data_.shrink_to_fit();
    state_ = LoadState::Unloaded;
    return true;
}

// --- AudioSource ---------------------------------------------------------------------

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::play() {
    // Cleared before the clip test, so that play() without a clip still ends the previous
    // playback. One-shots carry on.
    playing_ = false;
    if (!clip) return;
    if (!clip->isReady()) clip->loadAudioData();
    // The voice shares ownership of the clip, and a mixCursor of -1 discards the mixer's position
    // from the previous playback.
    main_ = Voice{clip, now(), 1.f, loop, -1};
    playing_ = true;
}

void AudioSource::stop() {
    playing_ = false;
    main_ = Voice{};
    oneShots_.clear();
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c) return;
    if (!c->isReady()) c->loadAudioData();
    // Finished one-shots are removed only here and in stop(). Both this and the push can move the
    // voices, so pointers obtained from voices() must not be kept across this call.
    std::erase_if(oneShots_, [&](const Voice& v) { return !sounding(v); });
    oneShots_.push_back(Voice{std::move(c), now(), volumeScale, false, -1});
}

bool AudioSource::sounding(const Voice& v) const {
    // A voice whose clip failed to load or was unloaded counts as silent, even when it loops.
    if (!v.clip || !v.clip->isReady()) return false;
    if (v.loop) return true;
    return now() - v.startTime < double(v.clip->length());
}

bool AudioSource::isPlaying() const {
    // The clip member is public and may be swapped during playback; a main voice that no longer
    // matches it is ignored. Copying loop here lets a change to it take effect in mid-playback,
    // which is why main_ is mutable.
    if (playing_ && main_.clip == clip && clip) {
        main_.loop = loop;
        if (sounding(main_)) return true;
    }
    for (auto& v : oneShots_)
        if (sounding(v)) return true;
    return false;
}

float AudioSource::time() const {
    if (!playing_ || main_.clip != clip || !clip || !sounding(main_)) return 0.f;
    double t = now() - main_.startTime;
    double len = clip->length();
    // A looping 2 s clip started 5 s ago reports 1 s.
    if (loop && len > 0) t = std::fmod(t, len);
    return float(t);
}

// The pointers refer to main_ and to elements of oneShots_, so they are good only until the next
// play, stop or one-shot.
std::vector<AudioSource::Voice*> AudioSource::voices() {
    std::vector<Voice*> out;
    if (playing_ && clip && main_.clip == clip) {
        main_.loop = loop;
        if (sounding(main_)) out.push_back(&main_);
    }
    for (auto& v : oneShots_)
        if (sounding(v)) out.push_back(&v);
    return out;
}

} // namespace engine
