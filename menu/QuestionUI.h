#pragma once
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "state/Subsection.h"
#include "state/question.h"

// A sound row (edit page, choose-questions page) and the sound popup's save control.
class QuestionUI : public engine::ComponentBase<QuestionUI> {
  public:
    std::shared_ptr<question> questionRef;
    bool toggleOn = false;
    // Where the row's and the popup's presses lead (set where the screens are built): the
    // sound popup opened on a sound, and its save.
    std::function<void(std::shared_ptr<question>)> openEditor;
    std::function<void()> save;

    void awake() override; // binds the row's controls to this row

    void toggleChange();
    void callEdit();
    void callSave();
};
