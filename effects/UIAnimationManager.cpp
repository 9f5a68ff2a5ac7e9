/*
 * Plays named clips on an element's own animation player and on those of its neighbours, and shows
 * or hides the objects tied to them. A copy made from a template enters its player in the
 * shrinkList of each attacher when it wakes and takes it out when destroyed; a press on one copy
 * then reaches its siblings through the first attacher's list. Missing players and objects are
 * passed over, so a partly wired element still works.
 */
#include "effects/UIAnimationManager.h"

#include <algorithm>

#include "engine/Object.h"
#include "state/Globals.h"

namespace {
const char* const kShrink = "ShrinkButton";

void playOn(const engine::Ref<engine::Animation>& player, const std::string& clip) {
    if (auto* p = player.get()) p->play(clip);
}

void playAll(const std::vector<engine::Ref<engine::Animation>>& players, const std::string& clip) {
    for (const auto& p : players)
        playOn(p, clip);
}
} // namespace

// Looked up on each call instead of read from anim, so clips can play before start has filled that
// field.
engine::Animation* UIAnimationManager::ownPlayer() const {
    return gameObject().getComponent<engine::Animation>();
}

void UIAnimationManager::play(const std::string& clip) const {
    if (auto* p = ownPlayer()) p->play(clip);
}

void UIAnimationManager::awake() {
    if (!isTemplateInstance) return;
    // A copy's anim must already be set here, since start fills it later. The separate reference
    // lets onDestroy find the entry made now even after anim is assigned again.
    registered_ = anim;
    for (const auto& a : Attatchers)
        if (auto* holder = a.get()) holder->shrinkList.push_back(registered_);
}

void UIAnimationManager::start() {
    anim = ownPlayer();
}

void UIAnimationManager::onEnable() {
    if (startStart)
        openingRecordindg();
    else
        gameObject().scale = {1, 1, 1};
    // Lets clickedAnimate run once more each time the element is shown.
    hasAnimatedHead = false;
}

void UIAnimationManager::onDisable() {
    if (auto* shown = SetRecordingObj.get()) {
        shown->setActive(false);
        // Scaled to nothing so that the next GrowAnimation starts from an invisible object; this
        // happens only when SetRecordingObj is present.
        if (auto* o = other.get()) o->scale = {0, 0, 0};
    }
}

void UIAnimationManager::onDestroy() {
    if (!isTemplateInstance) return;
    for (const auto& a : Attatchers) {
        auto* holder = a.get();
        if (!holder) continue;
        auto& list = holder->shrinkList;
        // One entry for the one this copy added (when its player is gone already, one entry
        // that reads as absent: they all play nothing).
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& r) { return r.get() == registered_.get(); });
        if (it != list.end()) list.erase(it);
    }
}

// Points a copy's references at the copied objects. registered_ is left out because awake sets it
// from anim.
void UIAnimationManager::remapReferences(const engine::CloneMap& map) {
    for (auto* list : {&shrinkList, &moveUpList, &moveDownList})
        engine::remapAll(*list, map);
    engine::remapAll(Attatchers, map);
    anim.remap(map);
    other.remap(map);
    SetRecordingObj.remap(map);
}

void UIAnimationManager::disableAnim() {
    if (anim && !exitAnimation.empty()) anim->play(exitAnimation);
}

void UIAnimationManager::moveUp() {
    playAll(moveUpList, "LeaveUpAnim");
}

void UIAnimationManager::moveDown() {
    playAll(moveDownList, "LeaveDown");
}

void UIAnimationManager::button_leaveright() {
    if (!Globals::isRecording) play("leaveAnimation");
}

void UIAnimationManager::openingRecordindg() {
    auto* panel = Globals::nextPlayerUI.get();
    // Without a next-player panel the opening clip is not played either.
    if (!panel) return;
    panel->setActive(true);
    play(openingRecording);
}

void UIAnimationManager::recorderMoveLeft() {
    play("MoveLeftMicrophone");
}

void UIAnimationManager::clickedButton() {
    ++buttonClicked;
    // The press is counted first, so a recorder plays its clip on presses 1, 3, 4 and so on, and
    // stays still on press 2 alone.
    if (recorder && buttonClicked == 2) return;
    play(clickButton);
}

void UIAnimationManager::clickedAnimate() {
    if (hasAnimatedHead) return;
    play("AnimateSound");
    if (auto* o = other.get())
        if (auto* p = o->getComponent<engine::Animation>()) p->play("GrowAnimation");
    hasAnimatedHead = true;
    startSequence(micAnimation());
}

engine::Sequence UIAnimationManager::micAnimation() {
    co_await engine::waitSeconds(1.0);
    // Resolved after the wait, because the object may have gone during that second.
    if (auto* shown = SetRecordingObj.get()) shown->setActive(true);
}

void UIAnimationManager::shrink(bool rattle) {
    if (isTemplateInstance) {
        // A copy whose holder is unknown (or gone) has nothing to shrink against.
        auto* holder = Attatchers.empty() ? nullptr : Attatchers.front().get();
        if (!holder) return;
        // With players A, B and C in the holder's list, a press on B shrinks A and C, then the
        // holder itself. The element's own lists below are played as well.
        for (const auto& p : holder->shrinkList)
            if (!(p == anim)) playOn(p, kShrink);
        playOn(holder->anim, kShrink);
    }
    playAll(shrinkList, kShrink);
    if (rattle)
        if (auto* own = ownPlayer(); own && own->hasClip("RattleShrink")) own->play("RattleShrink");
    moveUp();
    moveDown();
}

void UIAnimationManager::shrinkOthers() {
    shrink(true);
}

void UIAnimationManager::shrinkOthersNoRattle() {
    shrink(false);
}
