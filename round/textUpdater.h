/*
 * Holds references to the round's labels and declares the setters that fill them. A caller passes
 * a plain value and each setter spreads it over its own group, so the caller need not know which
 * labels show it. When an object is cloned, remapReferences passes the label references through
 * the clone map.
 */
#pragma once
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Ui.h"

// The round's text labels, set in groups: question counter, sound name, category, player.
class textUpdater : public engine::ComponentBase<textUpdater> {
  public:
    engine::Ref<engine::Text> totalTextGameLoop;
    engine::Ref<engine::Text> currentQuestionTextGameLoop;
    engine::Ref<engine::Text> wordTextGameLoop;
    engine::Ref<engine::Text> totalTextRegResults;
    engine::Ref<engine::Text> currentQuestionTextRegResults;
    engine::Ref<engine::Text> wordTextRegResults;
    engine::Ref<engine::Text> catNameGameLoop;
    engine::Ref<engine::Text> playerNameGameLoop;
    engine::Ref<engine::Text> SoundTextMainLoop;
    engine::Ref<engine::Text> currentQuestioncurrentResults;
    engine::Ref<engine::Text> ResultsXofY;
    engine::Ref<engine::Text> soundTextSoundTransition;
    engine::Ref<engine::Text> currentQuestionSoundTransition;
    engine::Ref<engine::Text> playerNamePlayerTransition;
    engine::Ref<engine::Text> currentQuestionPlayerTransition;
    // Belongs to the groups of both setText and setWord, so it shows the text of whichever ran
    // last.
    engine::Ref<engine::Text> SoundTextPlayerTransition;

    // "{one} of {two}": the question number and the number of questions.
    void setText(int32_t one, int32_t two);
    void setWord(const std::string& word);
    void setCat(const std::string& word);
    void setName(const std::string& name);

    void remapReferences(const engine::CloneMap& map) override;
};
