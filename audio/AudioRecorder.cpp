/*
 * Drives one recording slot: it captures a take, trims it, and plays it back at once. Round and
 * catalog takes share the capture and trimming steps but end differently, and catalogTake_
 * remembers which kind is running. A sequence ends a take when its time is up, and a button press
 * or timeUp() cancels that sequence first and ends the take itself. Slots coordinate through
 * Globals, which holds the player in use, the slot that is playing and whether a recording runs.
 * isRecording and isPlaying decide what a press does and how the buttons are coloured.
 */
#include "audio/AudioRecorder.h"

#include <algorithm>
#include <cmath>

#include "analysis/FFTAudio.h"
#include "analysis/TurnScoring.h"
#include "audio/SaveWav.h"
#include "audio/WavData.h"
#include "engine/Engine.h"
#include "engine/Microphone.h"
#include "engine/Mixer.h"
#include "state/Globals.h"

namespace {

bool playing(const engine::Ref<engine::AudioSource>& source) {
    return source && source->isPlaying();
}

void stopIfPresent(const engine::Ref<engine::AudioSource>& source) {
    if (source) source->stop();
}

void setColor(const engine::Ref<engine::Image>& image, const engine::Color& color) {
    if (image) image->color = color;
}

void playClip(const engine::Ref<engine::Animation>& animator, const char* clip) {
    if (animator) animator->play(clip);
}

// Something of the take rises above the trimming's silence level (a take that does not keeps
// only a margin of near silence, which scores 0).
bool heardIn(const std::shared_ptr<engine::AudioClip>& take) {
    // TrimSilence returns the shared Globals::emptySound when nothing is left, so that clip is
    // recognised by its pointer before the samples are looked at.
    if (!take || take == Globals::emptySound || take->samples() == 0) return false;
    const auto& data = take->data();
    return std::any_of(data.begin(), data.end(),
                       [](float v) { return std::abs(v) > wav::kSilenceThreshold; });
}

} // namespace

// --- recording ---------------------------------------------------------------------------------

void AudioRecorder::startCapture(int seconds) {
    // The slot's previous take is replaced here, when the capture starts, not when it ends.
    soundRecorded = engine::Microphone::Start("", false, seconds, kCaptureFrequency);
    recordingTimer = 0;
    tooQuiet = false;
    if (tooQuietUI) tooQuietUI->setActive(false);
}

void AudioRecorder::endCaptureUntrimmed() {
    engine::Microphone::End("");
    isRecording = false;
    Globals::isRecording = false;
}

void AudioRecorder::endCaptureTrimmed() {
    endCaptureUntrimmed();
    // No capture at all (no microphone) is not a quiet one.
    const bool captured = soundRecorded != nullptr;
    // This overload ignores the 0.01f; it trims at wav::kSilenceThreshold, the same level
    // heardIn() tests.
    soundRecorded = SaveWav::TrimSilence(soundRecorded, 0.01f);
    tooQuiet = captured && !heardIn(soundRecorded);
}

// Ends a round take for a button press, the auto-stop and timeUp() alike. The capture has to end
// first, because play() returns early while isRecording is set.
void AudioRecorder::stopRoundRecording() {
    endCaptureTrimmed();
    if (tooQuietUI) tooQuietUI->setActive(tooQuiet);
    // `changed` lets the animations run and the slot join recordingList only for its first take;
    // recording again replaces the sound without adding the slot twice.
    if (changed) {
        playClip(buttonAnimator, "enterRightArrowAnimation");
        playClip(recordButtonAnimator, "MoveLeftMicrophone");
        playClip(playButtonAnimator, "MoveLeftPlay");
        Globals::recordingList.push_back(engine::Ref<AudioRecorder>(this));
        changed = false;
    }
    changeMicrophoneUI();
    play();
}

// Pressed only while no other player action runs and no transition hands the device over.
void AudioRecorder::record() {
    // Before a new take the other sounds are stopped, so that they neither block the check below
    // nor sound into the capture.
    if (!isRecording) {
        stopIfPresent(Globals::audioSource);
        stopIfPresent(audioSource);
        stopIfPresent(Globals::origionalAudioSource);
    }
    // A press to stop is ignored while another sound plays; the auto-stop still ends it.
    if (!playing(Globals::audioSource) && !playing(Globals::origionalAudioSource)) {
        if (isRecording) {
            // Without the cancel, change() would still wake up later and end the take a second
            // time.
            recordSequence.cancel();
            stopRoundRecording();
        } else {
            catalogTake_ = false;
            // The capture is given kRoundCaptureSeconds, while change() stops it after `time`
            // seconds; both are 10 by default.
            startCapture(kRoundCaptureSeconds);
            recordSequence = startSequence(change());
            isRecording = true;
            Globals::isRecording = true;
            changeMicrophoneUI();
        }
    }
}

engine::Sequence AudioRecorder::change() {
    co_await engine::waitSeconds(static_cast<float>(time));
    stopRoundRecording();
}

// The popup's record button: the first press starts a take and the next one ends it. Unlike
// record(), it captures `time` seconds and does not refuse a press because another sound plays.
void AudioRecorder::recordCat() {
    playSequence.cancel();
    if (isRecording) {
        recordSequence.cancel();
        finishCatalogTake();
        return;
    }
    if (music) music->TurnBackgroundAudioOff();
    // The slot's own playback would play into the capture and outlive it.
    stopOwnPlayback();
    catalogTake_ = true;
    startCapture(time);
    recordSequence = startSequence(changeCat());
    isRecording = true;
    Globals::isRecording = true;
    changeMicrophoneUI();
}

engine::Sequence AudioRecorder::changeCat() {
    co_await engine::waitSeconds(static_cast<float>(time));
    finishCatalogTake();
}

// Replays the take as a round does, but leaves recordingList, the button animations and tooQuietUI
// alone.
void AudioRecorder::finishCatalogTake() {
    endCaptureTrimmed();
    changeMicrophoneUI();
    play();
}

// Does nothing unless a take is running. The pending auto-stop is cancelled before the take ends,
// so it ends only once.
void AudioRecorder::timeUp() {
    if (!isRecording) return;
    recordSequence.cancel();
    if (catalogTake_)
        finishCatalogTake();
    else
        stopRoundRecording();
}

// --- playback ----------------------------------------------------------------------------------

void AudioRecorder::stopOwnPlayback() {
    // The cancelled sequence no longer reaches its own clean-up, so isPlaying has to be cleared
    // here.
    playWaitingSequence.cancel();
    stopIfPresent(audioSource);
    isPlaying = false;
}

// Does nothing without a ready sound and a player. The Globals are set before the sequence starts,
// because playwaiting2() waits only as long as playingAudioRecorder is this slot.
void AudioRecorder::startPlayback() {
    if (!soundRecorded || !soundRecorded->isReady() || !audioSource) return;
    isPlaying = true;
    Globals::audioSource = audioSource;
    Globals::playingAudioRecorder = engine::Ref<AudioRecorder>(this);
    playWaitingSequence = startSequence(playwaiting2());
}

// Toggles the slot's playback. The music is turned off even when the press is then ignored because
// a take is running.
void AudioRecorder::play() {
    if (music) music->TurnBackgroundAudioOff();
    if (isRecording) return;
    stopIfPresent(Globals::origionalAudioSource);
    if (playing(audioSource))
        stopOwnPlayback();
    else
        startPlayback();
    changeMicrophoneUI();
}

void AudioRecorder::playEditSounds() {
    if (music) music->TurnBackgroundAudioOff();
    if (isRecording) return;
    // Here a press also counts as a stop while the original sound plays; play() would stop that
    // sound and go on to start its own.
    if (playing(audioSource) || isPlaying || playing(Globals::origionalAudioSource)) {
        stopIfPresent(Globals::audioSource);
        stopIfPresent(Globals::origionalAudioSource);
        stopOwnPlayback();
    } else {
        startPlayback();
    }
    changeMicrophoneUI();
}

engine::Sequence AudioRecorder::playwaiting2() {
    changeMicrophoneUI();
    // A new take may replace soundRecorded during playback; this copy keeps the clip alive and
    // lets the wait notice when the player was given another one.
    const auto remembered = soundRecorded;
    audioSource->clip = remembered;
    if (!remembered->isReady()) remembered->loadAudioData();
    audioSource->play();
    // Another slot that starts playing takes the round playback over.
    auto takenOver = engine::waitUntil([this, remembered] {
        return !(playing(audioSource) && audioSource->clip == remembered &&
                 Globals::playingAudioRecorder.get() == this);
    });
    co_await takenOver;
    isPlaying = false;
    changeMicrophoneUI();
}

void AudioRecorder::StopPlaying() {
    if (playing(audioSource)) stopOwnPlayback();
}

// Uses playSequence and activeAudioRecorder, and leaves Globals::audioSource and
// playingAudioRecorder as they are, so a popup sound does not take the round playback over.
void AudioRecorder::playCat() {
    if (isRecording) return;
    Globals::activeAudioRecorder = engine::Ref<AudioRecorder>(this);
    if (playing(audioSource)) {
        playSequence.cancel();
        stopIfPresent(audioSource);
        isPlaying = false;
    } else if (soundRecorded && soundRecorded->isReady() && audioSource) {
        playSequence.cancel();
        isPlaying = true;
        playSequence = startSequence(playwaitingCat());
    }
    changeMicrophoneUI();
}

engine::Sequence AudioRecorder::playwaitingCat() {
    changeMicrophoneUI();
    audioSource->clip = soundRecorded;
    Globals::activeAudioRecorder = engine::Ref<AudioRecorder>(this);
    audioSource->play();
    auto ended = engine::waitUntil([this] { return !playing(audioSource); });
    co_await ended;
    isPlaying = false;
    changeMicrophoneUI();
}

engine::Sequence AudioRecorder::playwaiting() {
    co_await engine::waitSeconds(recordingTimer);
    isPlaying = false;
    changeMicrophoneUI();
    play();
}

// --- colours, lifecycle ------------------------------------------------------------------------

void AudioRecorder::changeMicrophoneUI() {
    // Needs four colours and leaves the images alone with fewer. Entries 0 and 1 are the
    // microphone's background and logo, 2 and 3 the play button's; each pair is swapped while its
    // action runs.
    if (colorList.size() < 4) return;
    const auto& c = colorList;
    setColor(micBackground, isRecording ? c[1] : c[0]);
    setColor(micLogo, isRecording ? c[0] : c[1]);
    setColor(greenBackground, isPlaying ? c[3] : c[2]);
    setColor(greenLogo, isPlaying ? c[2] : c[3]);
}

void AudioRecorder::awake() {
    // Binds the buttons below this object by operation name; a button with any other operation
    // keeps the handler it has.
    const std::pair<const char*, void (AudioRecorder::*)()> operations[] = {
        {"record", &AudioRecorder::record},
        {"play", &AudioRecorder::play},
        {"playEditSounds", &AudioRecorder::playEditSounds},
        {"StopPlaying", &AudioRecorder::StopPlaying},
        {"recordCat", &AudioRecorder::recordCat},
        {"playCat", &AudioRecorder::playCat}};
    for (auto* button : gameObject().getComponentsInChildren<engine::Button>(true))
        for (const auto& [name, call] : operations)
            if (button->operation == name)
                button->onClick = [this, operation = call] { (this->*operation)(); };
}

void AudioRecorder::fixedUpdate() {
    // Repainting at each fixed step also catches state changes that do not repaint themselves,
    // such as StopPlaying().
    changeMicrophoneUI();
    if (isRecording) recordingTimer += static_cast<float>(engine::Engine::fixedStep);
}

void AudioRecorder::onDisable() {
    isPlaying = false;
    // The capture is kept as it is: neither trimmed nor counted as the turn's recording.
    if (isRecording) endCaptureUntrimmed();
}

void AudioRecorder::onDestroy() {
    if (playing(audioSource)) playWaitingSequence.cancel();
    onDisable();
}

// Leads a cloned slot's references to the clone's own parts. `music` is not remapped, so the
// copies go on sharing it.
void AudioRecorder::remapReferences(const engine::CloneMap& map) {
    audioSource.remap(map);
    for (auto* image : {&micBackground, &greenBackground, &micLogo, &greenLogo})
        image->remap(map);
    for (auto* animator : {&buttonAnimator, &recordButtonAnimator, &playButtonAnimator})
        animator->remap(map);
    boundUI.remap(map);
    tooQuietUI.remap(map);
}

// --- signal helpers ----------------------------------------------------------------------------

std::vector<float> AudioRecorder::normalize(const std::vector<float>& input) const {
    // Divides by the sum, not by the peak: {1, 3} becomes {0.25, 0.75}.
    float sum = 0;
    for (float v : input)
        sum += v;
    std::vector<float> out(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        out[i] = input[i] / sum;
    return out;
}

// Gives the RMS level in decibels relative to refValue, never below -40. With refValue 0.001, an
// RMS of 0.1 gives 20 * log10(100) = 40. Silence makes the logarithm minus infinity, which the
// floor turns into -40.
float AudioRecorder::calculateAmp(const std::vector<float>& data) const {
    if (data.empty()) return -40.0f;
    float squares = 0;
    for (float v : data)
        squares += v * v;
    const float rms = std::sqrt(squares / static_cast<float>(data.size()));
    const float db = 20.0f * std::log10(rms / refValue);
    return db < -40.0f ? -40.0f : db;
}

// Finds the strongest bin above threshold and converts its index to Hz. With 1024 bins, a peak at
// 100 between equal neighbours and an output rate of 48000, the result is 100 * 24000 / 1024 =
// 2343.75. If no bin passes the threshold the result is 0.
float AudioRecorder::calculateFrec(const std::vector<float>& data) const {
    const size_t n = data.size();
    size_t k = 0;
    float best = 0;
    for (size_t i = 0; i < n; ++i) {
        if (data[i] > best && data[i] > threshold) {
            best = data[i];
            k = i;
        }
    }
    float f = static_cast<float>(k);
    // Shifts the peak towards its stronger neighbour: ratios of 0.4 on the left and 0.8 on the
    // right add 0.5 * (0.64 - 0.16) = 0.24 of a bin. The first and last bins lack a neighbour and
    // stay unshifted.
    if (k > 0 && k + 1 < n) {
        const float l = data[k - 1] / data[k];
        const float r = data[k + 1] / data[k];
        f = static_cast<float>(k) + 0.5f * (r * r - l * l);
    }
    if (n == 0) return 0;
    // Scaled by the rate the speakers play at, as the mixer reports it.
    const int outputRate = engine::Mixer::outputSampleRate();
    return f * static_cast<float>(outputRate / 2) / static_cast<float>(n);
}

std::shared_ptr<const Spectrogram> AudioRecorder::CalculateFFT() {
    // The old spectrum is dropped first, so if the analysis throws, an empty one remains and not
    // that of an earlier take.
    ultraData = std::make_shared<const Spectrogram>();
    const ClipSamples clip = ClipSamples::of(soundRecorded.get());
    FFTAudio fft;
    ultraData = std::make_shared<const Spectrogram>(fft.GetFullSpectrumThreadedTask(
        clip.interleaved, clip.channels, clip.frames, clip.length, false));
    return ultraData;
}
