#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "state/Amplitudes.h"
#include "state/Globals.h"
#include "state/Spectrogram.h"

namespace engine {
class AudioClip;
}

// Turns a sound into a spectrogram of normalised magnitude frames. Make a fresh instance
// per analysis; different instances may run at once on different threads.
class FFTAudio {
  public:
    // Takes the accuracy setting on the calling thread, as it is now.
    FFTAudio() : accuracy(Globals::accuracy) {}
    // With the accuracy that a task copied when it was started.
    explicit FFTAudio(Globals::Accuracy frameAccuracy) : accuracy(frameAccuracy) {}

    // Chooses the frame length and hop; the extraction reads no setting of its own.
    Globals::Accuracy accuracy;

    // Total magnitude of the frame most recently normalised by this instance.
    double amp = 0.0;

    // Interleaved samples of numChannels channels, numTotalSamples per channel. With
    // original true, one loudness record per frame is appended to Globals::originalAmpList.
    // Never throws: a failure is logged and the frames made so far are returned.
    Spectrogram GetFullSpectrumThreadedTask(std::span<const float> multiChannelSamples,
                                            int32_t numChannels, int32_t numTotalSamples,
                                            float clipLength, bool original);

    // As above, appending the loudness records (when original is true) to ampList.
    Spectrogram GetFullSpectrumThreadedTask(std::span<const float> multiChannelSamples,
                                            int32_t numChannels, int32_t numTotalSamples,
                                            float clipLength, bool original,
                                            std::vector<Amplitudes>& ampList);

    // The spectrogram of a loaded clip, read on the calling thread; no loudness records.
    // Logs the number of frames it is about to compute. An absent clip yields no frames.
    Spectrogram GetFullSpectrumThreaded(const std::shared_ptr<engine::AudioClip>& audioClip);

    // Each value divided by the sum of all values, or all zeros when the sum is 0; sets amp
    // to the sum.
    std::vector<double> normalize(std::span<const double> input);

    // The same into a caller's buffer of the same length (no allocation per frame).
    void normalizeInto(std::span<const double> input, std::span<double> output);

  private:
    Spectrogram extract(std::span<const float> samples, int32_t numChannels,
                        int32_t numTotalSamples, std::vector<Amplitudes>* ampList,
                        bool logFrameCount = false);
};
