#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

// Silence trimming and the 16-bit PCM WAV writer of user sounds. No instances, no state.
class SaveWav {
  public:
    SaveWav() = delete;

    // The samples of a clip on their way to the converter.
    struct ClipData {
        int32_t samples = 0;  // sample frames
        int32_t channels = 0; // channels per frame
        std::vector<float> samplesData;
    };

    // Trims `clip` and writes it as "{persistentDataPath}/sounds/{filename}", adding ".wav"
    // unless the name ends in it. The name must be a sound's identifier in decimal. The file
    // is written under a temporary name and renamed, so that it is either whole or absent.
    // False (with an error in the log) when the name is refused or the file cannot be written.
    static bool Save2(const std::string& filename, const std::shared_ptr<engine::AudioClip>& clip);
    // The same without trimming, as "{persistentDataPath}/{filename}".
    static bool Save(const std::string& filename, const std::shared_ptr<engine::AudioClip>& clip);

    // A new one-channel clip "TempClip" without the quiet start and end (0.1 s of margin kept,
    // channels averaged), or Globals::emptySound when the clip is absent or nothing is left.
    // The threshold is always 0.0255; `min` is accepted for the callers and not used.
    static std::shared_ptr<engine::AudioClip>
    TrimSilence(const std::shared_ptr<engine::AudioClip>& clip, float min);
    // The values and the channel count always come from the clip; `samples` and `channels`
    // are not consulted.
    static std::shared_ptr<engine::AudioClip>
    TrimSilence(const std::shared_ptr<engine::AudioClip>& clip, const std::vector<float>& samples,
                float min, int channels, int hz);
    static std::shared_ptr<engine::AudioClip>
    TrimSilence(const std::shared_ptr<engine::AudioClip>& audioClip,
                const std::vector<float>& samples, float min, int channels, int hz, bool _3D,
                bool stream);

  private:
    static constexpr int HEADER_SIZE = 44;

    // Writes the whole file (header and samples) to `path` by way of a temporary file.
    static bool writeFile(const std::string& path, const std::shared_ptr<engine::AudioClip>& clip);
    // Creates the folder of `path`; false (logged) when it does not exist afterwards.
    static bool ensureDirectory(const std::string& path);
    static std::vector<uint8_t> ConvertAndWrite2(const ClipData& clipData);
    static std::vector<uint8_t> WriteHeader(const engine::AudioClip& clip, uint64_t fileLength);
    // All samples x channels values from the clip's start (silence where it has none).
    static ClipData readClip(engine::AudioClip& clip);
};
