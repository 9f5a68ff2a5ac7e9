// Result rows open the hidden diagrams: what a player recorded drawn next to the sound.
#include "analysis/Diagrams.h"
#include "engine/Engine.h"
#include "round/MainGameLoop.h"
#include "round/ScoreRowText.h"
#include "state/Globals.h"

void MainGameLoop::showSpectrumData(int32_t playerNumber) {
    if (!Globals::zqVisuals) return;
    if (!fftAnalysisTransitionUI || !FFTOriginalImage || !FFTMimicImage || !DTWImageImage) return;
    diagrams::showPlayerDiagrams(*fftAnalysisTransitionUI, *FFTOriginalImage, *FFTMimicImage,
                                 *DTWImageImage, playerNumber);
}

void MainGameLoop::disableSpectrumData() {
    roundui::setShown(fftAnalysisTransitionUI, false);
}

namespace {
void eachDiagramsControl(engine::GameObject& row, const std::function<void(engine::Button&)>& f) {
    for (auto* b : row.getComponentsInChildren<engine::Button>(true))
        if (b->operation == "showSpectrumData") f(*b);
}
} // namespace

void ScoreRowText::awake() {
    eachDiagramsControl(gameObject(),
                        [this](engine::Button& b) { b.onClick = [this] { showSpectrumData(); }; });
}

void ScoreRowText::onEnable() {
    eachDiagramsControl(gameObject(),
                        [](engine::Button& b) { b.gameObject().setActive(Globals::zqVisuals); });
}

void ScoreRowText::showSpectrumData() {
    auto* e = engine::Engine::instance();
    if (auto* loop = e ? e->scene().component<MainGameLoop>(true) : nullptr)
        loop->showSpectrumData(playerNumber);
}
