#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"
#include "state/question.h"

namespace engine {
class GameObject;
}

// One category of the catalog, or the list of sounds of one game.
class Subsection {
  public:
    std::string catName;
    std::vector<std::shared_ptr<question>> questionList;
    int32_t totalQuestions = 0;  // number of sounds of the game
    int32_t currentQuestion = 0; // index of the sound being played
    engine::Color catColor{0, 0, 0, 0};
    engine::Ref<engine::GameObject> boundUI; // the category's tile
};
