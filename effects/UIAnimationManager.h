#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "engine/ui/Animation.h"

namespace engine {
class GameObject;
}

// Gives a button or panel its motion: named clips when it is shown, pressed, or when a
// neighbour is chosen (the others shrink or slide away).
class UIAnimationManager : public engine::ComponentBase<UIAnimationManager> {
  public:
    std::string openingRecording; // clip of openingRecordindg
    std::string clickButton;      // clip of clickedButton
    std::string exitAnimation;    // clip of disableAnim; empty for none
    bool startStart = false;      // on enable: run openingRecordindg, or reset the scale
    std::vector<engine::Ref<engine::Animation>> shrinkList;
    std::vector<engine::Ref<engine::Animation>> moveUpList;
    std::vector<engine::Ref<engine::Animation>> moveDownList;
    // A tile or row copied from a template: its player joins the shrinkList of each attacher.
    bool isTemplateInstance = false;
    std::vector<engine::Ref<UIAnimationManager>> Attatchers;
    engine::Ref<engine::Animation> anim;   // the element's own player from its first frame on
    engine::Ref<engine::GameObject> other; // grows with clickedAnimate
    engine::Ref<engine::GameObject> SetRecordingObj; // shown 1 s after clickedAnimate
    int buttonClicked = 0; // clickedButton presses since the element was made
    bool recorder = false; // a record button: its second press plays nothing

    void disableAnim();
    void moveUp();
    void moveDown();
    void button_leaveright();
    void openingRecordindg();
    void recorderMoveLeft();
    void clickedButton();
    void clickedAnimate();
    // Shrinks the siblings and the holder (not this element), rattles this one and slides
    // the elements above and below away. A template copy without an attacher does nothing.
    void shrinkOthers();
    void shrinkOthersNoRattle();

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void remapReferences(const engine::CloneMap& map) override;

  private:
    engine::Sequence micAnimation();
    engine::Animation* ownPlayer() const;
    void play(const std::string& clip) const;
    void shrink(bool rattle);

    bool hasAnimatedHead = false;
    // The player this copy put into its attachers' lists, taken out again when it goes.
    engine::Ref<engine::Animation> registered_;
};
