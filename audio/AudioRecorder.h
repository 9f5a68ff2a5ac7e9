#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/MenuMusic.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "engine/Ui.h"
#include "state/Spectrogram.h"

// One recording slot: a record button (microphone) and a play button with their images and
// animation players, one sound, and the slot's own audio player. The round's slots use
// record/play, the sound popup uses recordCat/playCat.
class AudioRecorder : public engine::ComponentBase<AudioRecorder> {
  public:
    std::shared_ptr<engine::AudioClip> soundRecorded;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Image> micBackground;
    engine::Ref<engine::Image> greenBackground;
    engine::Ref<engine::Image> micLogo;
    engine::Ref<engine::Image> greenLogo;
    engine::Ref<engine::Animation> buttonAnimator;
    engine::Ref<engine::Animation> recordButtonAnimator;
    engine::Ref<engine::Animation> playButtonAnimator;
    std::vector<engine::Color> colorList;
    int32_t time = 10;
    bool isRecording = false;
    bool isPlaying = false;
    float refValue = 0.001f;
    float threshold = 0.001f;
    std::vector<std::vector<float>> decibles;
    std::vector<float> frequencies;
    float recordingTimer = 0;
    std::shared_ptr<const Spectrogram> ultraData = std::make_shared<const Spectrogram>();
    bool changed = true;
    engine::Ref<engine::GameObject> boundUI;
    // The menu's music, which a recording or a playback quiets (set where the scene is built).
    engine::Ref<MenuMusic> music;
    // The last take was captured but nothing of it rose above the trimming's silence level, so
    // nothing of it was kept (it scores 0). Cleared when the next capture starts.
    bool tooQuiet = false;
    // Shown while the round slot's take is too quiet, so the player records again.
    engine::Ref<engine::GameObject> tooQuietUI;

    // Round variants.
    void record();
    void play();
    void playEditSounds();
    void StopPlaying();
    // Catalog variants (the sound popup).
    void recordCat();
    void playCat();

    // Ends a running take as when its time is up: the page went out of sight, or the
    // microphone went away.
    void timeUp();

    void changeMicrophoneUI();
    std::vector<float> normalize(const std::vector<float>& input) const;
    float calculateAmp(const std::vector<float>& data) const;
    float calculateFrec(const std::vector<float>& data) const;
    std::shared_ptr<const Spectrogram> CalculateFFT();

    // The slot's own buttons call it, by the operation they are named for: every copy of a
    // slot template drives its own slot.
    void awake() override;
    void fixedUpdate() override;
    void onDisable() override;
    void onDestroy() override;
    void remapReferences(const engine::CloneMap& map) override;

    // The capture length of a round recording, whatever `time` holds.
    static constexpr int kRoundCaptureSeconds = 10;
    static constexpr int kCaptureFrequency = 44100;

  private:
    engine::Sequence change();
    engine::Sequence changeCat();
    engine::Sequence playwaiting2();
    engine::Sequence playwaitingCat();
    engine::Sequence playwaiting();

    void stopRoundRecording();
    void finishCatalogTake();
    void startCapture(int seconds);
    void endCaptureUntrimmed();
    // Ends the capture and keeps the take trimmed; tells whether it was too quiet.
    void endCaptureTrimmed();
    void startPlayback(); // the shared start of play and playEditSounds
    void stopOwnPlayback();

    engine::SequenceHandle recordSequence;
    engine::SequenceHandle playSequence;
    engine::SequenceHandle playWaitingSequence;
    engine::Ref<engine::Image> usedImage;
    bool catalogTake_ = false; // the running take is the sound popup's
};
