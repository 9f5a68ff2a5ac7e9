#pragma once
#include <memory>

#include "engine/Component.h"
#include "state/Subsection.h"
#include "state/question.h"

// A sound row (edit page, choose-questions page) and the sound popup's save control.
class QuestionUI : public engine::ComponentBase<QuestionUI> {
  public:
    std::shared_ptr<question> questionRef;
    bool toggleOn = false;

    void awake() override; // binds the row's controls to this row

    void toggleChange();
    void callEdit();
    void callSave();
};
