#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

// A sound: interleaved float samples in [-1, 1], "samples" counted per channel (frames).
// Main thread only once shared (a loader may fill it on a worker before handing it over).
class AudioClip {
  public:
    enum class LoadState { Unloaded, Loading, Loaded, Failed };

    // A clip of lengthSamples frames of silence, loaded (ready). Throws std::invalid_argument
    // for a negative length, channels < 1 or frequency < 1.
    static std::shared_ptr<AudioClip> create(std::string name, int lengthSamples, int channels,
                                             int frequency, bool stream = false);
    // A clip whose data come later from `load` (called by loadAudioData; returns false on
    // failure). It starts Unloaded, with its declared length.
    static std::shared_ptr<AudioClip> createDeferred(std::string name, int lengthSamples,
                                                     int channels, int frequency,
                                                     std::function<bool(AudioClip&)> load);

    std::string name;

    int samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    float length() const { return frequency_ > 0 ? float(samples_) / float(frequency_) : 0.f; }
    bool stream() const { return stream_; }

    // Copies out.size() values starting at frame offsetSamples, wrapping round the clip's end
    // as a looping clip does. False (out untouched) when the clip is not loaded or empty, or the
    // offset is outside the clip.
    bool getData(std::vector<float>& out, int offsetSamples) const;
    bool getData(float* out, std::size_t n, int offsetSamples) const;
    // Writes n values at frame offsetSamples, wrapping round; false as for getData.
    bool setData(const float* values, std::size_t n, int offsetSamples);
    bool setData(const std::vector<float>& values, int offsetSamples) {
        return setData(values.data(), values.size(), offsetSamples);
    }

    LoadState loadState() const { return state_; }
    bool isReady() const { return state_ == LoadState::Loaded; }
    // Loads the data into memory if they are not (true when loaded afterwards).
    bool loadAudioData();
    bool unloadAudioData(); // only clips with a loader can be unloaded

    // The interleaved samples (samples() * channels() values once loaded).
    const std::vector<float>& data() const { return data_; }
    // Replaces everything: frames = values.size() / channels.
    void assign(std::vector<float> values, int channels, int frequency);

  private:
    AudioClip() = default;
    bool usable(int offsetSamples) const;
    std::vector<float> data_;
    int samples_ = 0, channels_ = 1, frequency_ = 44100;
    bool stream_ = false;
    LoadState state_ = LoadState::Loaded;
    std::function<bool(AudioClip&)> loader_;
};

// An audio player. Its play position advances with the game clock, so isPlaying() turns false
// at the clip's end unless it loops. Changing `clip` while playing stops the old playback.
// The window hears the players through Mixer::render.
class AudioSource : public ComponentBase<AudioSource> {
  public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.f;
    bool playOnAwake = false;

    void play(); // from the start of `clip` (nothing without a clip)
    void stop(); // also ends one-shots
    void playOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1.f);
    bool isPlaying() const; // the clip or a one-shot is sounding
    float time() const;     // position in the clip, seconds (0 when stopped)

    void awake() override;
    void onDisable() override { stop(); }

    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double startTime = 0; // game time when it began
        float volume = 1;
        bool loop = false;
        double mixCursor = -1;   // frames already mixed (the mixer's own bookkeeping)
        double aheadCursor = -1; // where the mixer's look ahead got to
    };
    // Voices sounding now (main clip first); used by the Mixer.
    std::vector<Voice*> voices();

  private:
    bool sounding(const Voice& v) const;
    bool playing_ = false;
    mutable Voice main_;
    std::vector<Voice> oneShots_;
};

} // namespace engine
