// Result rows open the hidden diagrams: what a player recorded drawn next to the sound.
#include "analysis/CompareScript.h"
#include "analysis/Diagrams.h"
#include "round/MainGameLoop.h"
#include "round/ScoreRowText.h"
#include "state/Globals.h"
#include "state/player.h"

namespace {
// A new texture of the picture's pixels, shown whole with its pivot at the centre in place of
// the image's sprite.
void show(engine::Image& image, diagrams::Picture picture) {
    // The picture is taken by value so that its pixel buffer can be moved into the texture.
    auto texture =
        engine::Texture2D::create(picture.width, picture.height, std::move(picture.rgba));
    // Has to come before the next line, which gives the texture away to the sprite.
    texture->apply();
    image.sprite = engine::Sprite::create(std::move(texture), {}, {0.5f, 0.5f});
}
} // namespace

void MainGameLoop::showSpectrumData(int32_t playerNumber) {
    if (!Globals::zqVisuals) return;
    // All three images are needed, so a missing one keeps the panel closed instead of opening it
    // half filled.
    if (!fftAnalysisTransitionUI || !FFTOriginalImage || !FFTMimicImage || !DTWImageImage) return;
    fftAnalysisTransitionUI->setActive(true);
    // Static, so that the references below stay valid when they fall back to it.
    static const Spectrogram none;
    // Either spectrogram may be missing (a turn whose analysis never ran): it counts as one
    // without frames.
    const auto& sound = Globals::originalSoundSpectrumData;
    const Spectrogram& soundFrames = sound ? *sound : none;
    SpectrumGraphFFT(*FFTOriginalImage, soundFrames);
    // playerNumber is an index into playerList. A negative one turns into a huge value in the
    // cast, so at() throws for it just as for one past the end.
    const auto& p = Globals::playerList.at(static_cast<size_t>(playerNumber));
    const Spectrogram& takeFrames = p->spectrumData ? *p->spectrumData : none;
    SpectrumGraphFFT(*FFTMimicImage, takeFrames);
    SpectrumGraphDistanceMatrix(*DTWImageImage, soundFrames, takeFrames, p->matchedData);
}

void MainGameLoop::disableSpectrumData() {
    roundui::setShown(fftAnalysisTransitionUI, false);
}

void MainGameLoop::SpectrumGraphFFT(engine::Image& usedImage, const Spectrogram& listFreq) {
    show(usedImage, diagrams::spectrogramPicture(listFreq));
}

void MainGameLoop::SpectrumGraphDistanceMatrix(engine::Image& usedImage,
                                               const Spectrogram& listFreq1,
                                               const Spectrogram& listFreq2,
                                               std::span<const MatchedData> matchedScore) {
    show(usedImage, diagrams::distanceMatrixPicture(listFreq1, listFreq2, matchedScore));
}

double MainGameLoop::VectorDistance(std::span<const double> listOne,
                                    std::span<const double> listTwo) {
    return CompareScript::differenceSum(listOne, listTwo);
}

namespace {
// Finds the buttons by their operation name. The search includes inactive ones, because onEnable
// hides these buttons and has to find them again to show them.
void eachDiagramsControl(engine::GameObject& row, const std::function<void(engine::Button&)>& f) {
    for (auto* b : row.getComponentsInChildren<engine::Button>(true))
        if (b->operation == "showSpectrumData") f(*b);
}
} // namespace

void ScoreRowText::awake() {
    // The handler reads playerNumber when pressed, not here, so the row's player may be filled in
    // after awake.
    eachDiagramsControl(gameObject(),
                        [this](engine::Button& b) { b.onClick = [this] { showSpectrumData(); }; });
}

void ScoreRowText::onEnable() {
    // The setting is read each time the row is enabled; a change made while the row is visible
    // shows up at the next enabling.
    eachDiagramsControl(gameObject(),
                        [](engine::Button& b) { b.gameObject().setActive(Globals::zqVisuals); });
}

void ScoreRowText::remapReferences(const engine::CloneMap& map) {
    roundui::remapRefs(map, playerRankText, playerText, scoreText, roundController);
}

void ScoreRowText::showSpectrumData() {
    // A row without a controller ignores the press.
    if (roundController) roundController->showSpectrumData(playerNumber);
}
