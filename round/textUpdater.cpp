/*
 * Turns the round's values into text and writes each one to a fixed group of labels. The setters
 * only choose the group and the string; one local helper does the writing, and nothing is
 * remembered between calls.
 */
#include "round/textUpdater.h"
#include "round/RoundHelpers.h"

#include <initializer_list>

namespace {
// Takes the addresses of the references, and skips a reference that is not set, so a label may be
// missing without stopping the rest of its group.
void show(std::initializer_list<const engine::Ref<engine::Text>*> labels, const std::string& text) {
    for (auto* label : labels)
        if (*label) (*label)->text = text;
}
} // namespace

// The numbers are written as passed: 3 and 10 give "3 of 10", so a caller that counts from zero
// has to add one first.
void textUpdater::setText(int32_t one, int32_t two) {
    show({&currentQuestionSoundTransition, &SoundTextMainLoop, &ResultsXofY,
          &SoundTextPlayerTransition, &currentQuestioncurrentResults,
          &currentQuestionPlayerTransition},
         std::to_string(one) + " of " + std::to_string(two));
}

void textUpdater::setWord(const std::string& word) {
    show({&wordTextGameLoop, &wordTextRegResults, &SoundTextPlayerTransition,
          &soundTextSoundTransition},
         word);
}

void textUpdater::setCat(const std::string& word) {
    show({&catNameGameLoop}, word);
}

void textUpdater::setName(const std::string& name) {
    show({&playerNameGameLoop, &playerNamePlayerTransition}, name);
}

// A label field added to the class has to be added to this list too, or the remapping leaves it
// out.
void textUpdater::remapReferences(const engine::CloneMap& map) {
    roundui::remapRefs(map, totalTextGameLoop, currentQuestionTextGameLoop, wordTextGameLoop,
                       totalTextRegResults, currentQuestionTextRegResults, wordTextRegResults,
                       catNameGameLoop, playerNameGameLoop, SoundTextMainLoop,
                       currentQuestioncurrentResults, ResultsXofY, soundTextSoundTransition,
                       currentQuestionSoundTransition, playerNamePlayerTransition,
                       currentQuestionPlayerTransition, SoundTextPlayerTransition);
}
