#include "analysis/Diagrams.h"

#include <stdexcept>

#include "analysis/CompareScript.h"
#include "analysis/fast/FastDistances.h"
#include "state/Globals.h"
#include "state/player.h"

namespace diagrams {

namespace {

std::shared_ptr<engine::Texture2D> newTexture(size_t width, size_t height) {
    return engine::Texture2D::create(static_cast<int>(width), static_cast<int>(height));
}

void show(engine::Image& image, std::shared_ptr<engine::Texture2D> texture) {
    texture->apply();
    image.sprite = engine::Sprite::create(std::move(texture), {}, {0.5f, 0.5f});
}

float saturate(double v) {
    return v > 1.0 ? 1.f : static_cast<float>(v);
}

void plus(engine::Texture2D& t, int x, int y, engine::Color c) {
    // setPixel drops what lies outside the texture.
    t.setPixel(x, y, c);
    t.setPixel(x + 1, y, c);
    t.setPixel(x, y + 1, c);
    t.setPixel(x - 1, y, c);
    t.setPixel(x, y - 1, c);
}

} // namespace

double VectorDistance(std::span<const double> listOne, std::span<const double> listTwo) {
    return CompareScript::differenceSum(listOne, listTwo);
}

engine::Color roundColor(int scoreRound) {
    switch (scoreRound) {
    case 1:
        return {1, 1, 1, 1};
    case 2:
        return {1, 0.92f, 0.016f, 1};
    case 3:
        return {0, 1, 0, 1};
    case 4:
        return {0, 1, 1, 1};
    case 5:
        return {1, 0, 1, 1};
    case 6:
        return {0, 0, 1, 1};
    default:
        return {0, 0, 0, 1};
    }
}

void SpectrumGraphFFT(engine::Image& usedImage, const Spectrogram& listFreq) {
    if (listFreq.empty()) throw std::out_of_range("SpectrumGraphFFT: a spectrogram without frames");
    const size_t width = listFreq.frames(), height = listFreq.frame(0).size();
    auto texture = newTexture(width, height);
    for (size_t x = 0; x < width; ++x) {
        auto frame = listFreq.frame(x);
        for (size_t y = 0; y < height && y < frame.size(); ++y) {
            const float v = static_cast<float>(frame[y]);
            texture->setPixel(static_cast<int>(x), static_cast<int>(y),
                              {saturate(v * 100.0f), saturate(v * 10.0f), 0, 1});
        }
    }
    show(usedImage, std::move(texture));
}

void SpectrumGraphDistanceMatrix(engine::Image& usedImage, const Spectrogram& listFreq1,
                                 const Spectrogram& listFreq2,
                                 std::span<const MatchedData> matchedScore) {
    const size_t width = listFreq1.frames(), height = listFreq2.frames();
    auto texture = newTexture(width, height);
    const DistanceMatrix distances = fastscore::fullDistanceMatrix(listFreq1, listFreq2);
    for (size_t x = 0; x < width; ++x)
        for (size_t y = 0; y < height; ++y) {
            const float red = static_cast<float>(0.5 * distances(x, y));
            texture->setPixel(static_cast<int>(x), static_cast<int>(y), {saturate(red), 0, 0, 1});
        }
    for (size_t i = 0; i < matchedScore.size(); ++i) {
        const MatchedData& m = matchedScore[i];
        const engine::Color c = roundColor(m.scoreRound);
        const int x = static_cast<int>(i);
        if (m.origIndex == x)
            plus(*texture, x, m.mimicIndex, c);
        else
            plus(*texture, x, 1, c);
    }
    show(usedImage, std::move(texture));
}

void showPlayerDiagrams(engine::GameObject& panel, engine::Image& original, engine::Image& mimic,
                        engine::Image& matrix, int playerNumber) {
    if (!Globals::zqVisuals) return;
    panel.setActive(true);
    static const Spectrogram none;
    // Either spectrogram may be missing (a turn whose analysis never ran): it counts as one
    // without frames.
    const auto& sound = Globals::originalSoundSpectrumData;
    const Spectrogram& soundFrames = sound ? *sound : none;
    SpectrumGraphFFT(original, soundFrames);
    const auto& p = Globals::playerList.at(static_cast<size_t>(playerNumber));
    const Spectrogram& takeFrames = p->spectrumData ? *p->spectrumData : none;
    SpectrumGraphFFT(mimic, takeFrames);
    SpectrumGraphDistanceMatrix(matrix, soundFrames, takeFrames, p->matchedData);
}

} // namespace diagrams
