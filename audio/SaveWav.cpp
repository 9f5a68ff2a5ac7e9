/*
 * Trims recorded clips and writes clips to disk as WAV files. Both save methods check the name,
 * make sure the directory exists and pass a clip to writeFile, which builds the whole file in
 * memory before storing it. Save2 trims first, while Save writes the clip as it is. Failures are
 * logged and reported as false, and trimming answers with Globals::emptySound when it has nothing
 * to return.
 */
#include "audio/SaveWav.h"

#include <filesystem>
#include <system_error>

#include "audio/WavData.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "state/Globals.h"

using engine::AudioClip;
using engine::Log;

namespace {
// The name becomes part of a path, so only names that wav::isDigitsName accepts get that far.
bool acceptName(const std::string& filename) {
    if (wav::isDigitsName(filename)) return true;
    Log::error("Refused sound file name - " + filename);
    return false;
}
} // namespace

// Saves under "sounds/". A null clip is not refused here as in Save: TrimSilence turns it into
// Globals::emptySound, and that is what writeFile receives.
bool SaveWav::Save2(const std::string& filename, const std::shared_ptr<AudioClip>& clip) {
    if (!acceptName(filename)) return false;
    const std::string path =
        Globals::persistentDataPath + "/sounds/" + wav::withWavExtension(filename);
    if (!ensureDirectory(path)) return false;
    return writeFile(path, TrimSilence(clip, 0.01f));
}

bool SaveWav::Save(const std::string& filename, const std::shared_ptr<AudioClip>& clip) {
    if (!acceptName(filename) || !clip) return false;
    const std::string path = Globals::persistentDataPath + "/" + wav::withWavExtension(filename);
    Log::info("Saving File - " + path);
    if (!ensureDirectory(path)) return false;
    return writeFile(path, clip);
}

bool SaveWav::ensureDirectory(const std::string& path) {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The result of creating the directory is not looked at; what counts is whether it exists now,
    // so one that was already there is fine.
    if (std::filesystem::is_directory(dir, ec)) return true;
    Log::error("Directory NOT created - " + dir.string());
    return false;
}

SaveWav::ClipData SaveWav::readClip(AudioClip& clip) {
    if (!clip.isReady()) clip.loadAudioData();
    ClipData data;
    data.samples = clip.samples();
    data.channels = clip.channels();
    data.samplesData = clip.data();
    // Makes the buffer exactly samples * channels long, padding with zeros or cutting, so that it
    // matches the counts in the header: 1000 samples in 2 channels give 2000 values.
    data.samplesData.resize(static_cast<size_t>(data.samples) * static_cast<size_t>(data.channels));
    return data;
}

std::vector<uint8_t> SaveWav::ConvertAndWrite2(const ClipData& clipData) {
    return wav::convert(clipData.samplesData.data(), clipData.samplesData.size());
}

std::vector<uint8_t> SaveWav::WriteHeader(const AudioClip& clip, uint64_t fileLength) {
    return wav::header(clip.channels(), clip.frequency(), clip.samples(), fileLength);
}

bool SaveWav::writeFile(const std::string& path, const std::shared_ptr<AudioClip>& clip) {
    if (!clip) {
        Log::error("CANNOT write to filestream - " + path);
        return false;
    }
    // The samples are converted in memory first; the file is then written in one block.
    const std::vector<uint8_t> samples = ConvertAndWrite2(readClip(*clip));
    // The header holds the file's total length, so it can only be built once the samples are
    // converted.
    const std::vector<uint8_t> header = WriteHeader(*clip, HEADER_SIZE + samples.size());
    std::string bytes(header.begin(), header.end());
    bytes.append(samples.begin(), samples.end());
    try {
        // A temporary file renamed over the old one: a crash or a full disk never leaves
        // half a file under the sound's name, and a failure leaves no temporary behind.
        engine::ObjectStoreWriter::write(path, std::move(bytes));
        return true;
    } catch (const engine::StoreIoError& e) {
        Log::error("CANNOT write to filestream - " + path + " - " + e.what());
        return false;
    }
}

// The unnamed float is ignored: whatever callers pass, the level is wav::kSilenceThreshold.
// Channels and rate come from the clip.
std::shared_ptr<AudioClip> SaveWav::TrimSilence(const std::shared_ptr<AudioClip>& clip, float) {
    if (!clip) {
        Log::error("Trimming a Null Audio Clip");
        return Globals::emptySound;
    }
    return TrimSilence(clip, {}, wav::kSilenceThreshold, clip->channels(), clip->frequency(), false,
                       false);
}

std::shared_ptr<AudioClip> SaveWav::TrimSilence(const std::shared_ptr<AudioClip>& clip,
                                                const std::vector<float>& samples, float min,
                                                int channels, int hz) {
    return TrimSilence(clip, samples, min, channels, hz, false, false);
}

// Does the work for the other overloads. The samples and the channel count come from the clip
// itself, not from the arguments, and the result is a new mono clip, so the one passed in keeps
// its sound. `hz` is used for trimming and as the new clip's rate; nothing is resampled, so a rate
// other than the clip's own would change its speed and pitch.
std::shared_ptr<AudioClip> SaveWav::TrimSilence(const std::shared_ptr<AudioClip>& audioClip,
                                                const std::vector<float>&, float min, int, int hz,
                                                bool, bool stream) {
    if (!audioClip) {
        Log::error("Trimming a Null Audio Clip");
        return Globals::emptySound;
    }
    const ClipData data = readClip(*audioClip);
    std::vector<float> kept =
        wav::trimSamples(wav::mixDown(data.samplesData, data.channels), min, hz);
    // Callers get the shared emptySound and not a clip of length 0; AudioRecorder compares against
    // that pointer to tell that nothing was kept.
    if (kept.empty()) {
        Log::error("Clip trimmed to 0 length");
        return Globals::emptySound;
    }
    // The engine has no positional sound, so there is nothing to do with the 3D flag.
    auto trimmed = AudioClip::create("TempClip", static_cast<int>(kept.size()), 1, hz, stream);
    trimmed->setData(kept.data(), kept.size(), 0);
    return trimmed;
}
