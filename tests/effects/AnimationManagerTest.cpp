/*
 * Drives UIAnimationManager, particleManager and poptest on game objects built in code, and judges
 * them by the clips played and the objects left active. element() wires an object, its Animation
 * and its manager together; a test then sets public fields, calls methods or switches objects off
 * and on, and reads timesPlayed(). Where an effect takes time, advance() moves the clock.
 */
#include <gtest/gtest.h>

#include <set>

#include "effects/TemplateHolder.h"
#include "effects/UIAnimationManager.h"
#include "effects/particleManager.h"
#include "effects/poptest.h"
#include "engine/Ui.h"
#include "support/EngineFixture.h"
#include "support/StoreFixture.h"

namespace {
// object shares ownership of the game object; manager and player are plain pointers to its
// components and are good only while that object lives.
struct Element {
    std::shared_ptr<engine::GameObject> object;
    UIAnimationManager* manager;
    engine::Animation* player;
};

Element element(const std::string& name, engine::GameObject* parent = nullptr) {
    auto o = engine::GameObject::create(name, parent);
    auto& player = o->addComponent<engine::Animation>();
    engine::AnimationClip rattle;
    rattle.name = "RattleShrink";
    player.addClip(rattle);
    auto& m = o->addComponent<UIAnimationManager>();
    m.anim = &player;
    return {o, &m, &player};
}
} // namespace

class AnimationManager : public EngineFixture {
  protected:
    // Globals is static, so a value such as nextPlayerUI, which one test points at a local object,
    // would outlive that test. The resets on both sides are there to keep it from the next one.
    AnimationManager() { Globals::Reset(); }
    ~AnimationManager() override { Globals::Reset(); }
};

TEST_F(AnimationManager, RecordButtonPlaysNothingOnItsSecondPressOnly) {
    auto record = element("Record");
    auto plain = element("Plain");
    record.manager->recorder = true;
    for (auto* e : {&record, &plain}) {
        e->manager->clickButton = "Click";
        for (int press = 0; press < 4; ++press)
            e->manager->clickedButton();
    }
    // Four presses give the recorder 3 plays while buttonClicked still reaches 4, so the silent
    // press is counted too. plain goes through the same loop without the flag.
    EXPECT_EQ(record.player->timesPlayed("Click"), 3);
    EXPECT_EQ(record.manager->buttonClicked, 4);
    EXPECT_EQ(plain.player->timesPlayed("Click"), 4);
}

TEST_F(AnimationManager, ClickedAnimateRunsOnceUntilShownAgainAndShowsItsObjectAfterOneSecond) {
    auto e = element("Mic");
    auto grow = element("Head");
    auto recording = engine::GameObject::create("Recording");
    recording->setActive(false);
    e.manager->other = grow.object.get();
    e.manager->SetRecordingObj = recording.get();

    e.manager->clickedAnimate();
    e.manager->clickedAnimate();
    EXPECT_EQ(e.player->timesPlayed("AnimateSound"), 1);
    EXPECT_EQ(grow.player->timesPlayed("GrowAnimation"), 1);
    // 0.9 s and then 1.1 s in total bracket the one second delay from both sides.
    advance(0.9);
    EXPECT_FALSE(recording->activeSelf());
    advance(0.2);
    EXPECT_TRUE(recording->activeSelf());

    // Hiding hides the recording object and shrinks the companion; hidden before the second
    // is up, the sequence never shows it.
    e.object->setActive(false);
    EXPECT_FALSE(recording->activeSelf());
    EXPECT_EQ(grow.object->scale, (engine::Vec3{0, 0, 0}));
    e.object->setActive(true);
    EXPECT_EQ(e.object->scale, (engine::Vec3{1, 1, 1}));
    e.manager->clickedAnimate();
    EXPECT_EQ(e.player->timesPlayed("AnimateSound"), 2);
    // By the last check 1.5 s have passed since this click, so a sequence that survived the hiding
    // at 0.5 s would have shown the object.
    advance(0.5);
    e.object->setActive(false);
    e.object->setActive(true);
    advance(1.0);
    EXPECT_FALSE(recording->activeSelf());
}

TEST_F(AnimationManager, LeaveAndOpeningClipsRespectRecordingAndTheNextPlayerPanel) {
    auto e = element("Button");
    e.manager->openingRecording = "Open";
    Globals::isRecording = true;
    e.manager->button_leaveright();
    EXPECT_EQ(e.player->timesPlayed("leaveAnimation"), 0);
    Globals::isRecording = false;
    e.manager->button_leaveright();
    EXPECT_EQ(e.player->timesPlayed("leaveAnimation"), 1);

    e.manager->openingRecordindg();
    EXPECT_EQ(e.player->timesPlayed("Open"), 0);
    auto next = engine::GameObject::create("NextPlayer");
    // The panel starts inactive, so finding it active below shows that opening switched it on.
    next->setActive(false);
    Globals::nextPlayerUI = next.get();
    e.manager->startStart = true;
    e.object->setActive(false);
    e.object->setActive(true); // enabling with startStart opens
    EXPECT_TRUE(next->activeSelf());
    EXPECT_EQ(e.player->timesPlayed("Open"), 1);
}

TEST_F(AnimationManager, ChoosingATileShrinksItsSiblingsAndTheHolderButNotItself) {
    auto holder = element("Holder");
    auto up = element("Title");
    auto down = element("Back");
    holder.manager->moveUpList = {up.player};
    holder.manager->moveDownList = {down.player};
    auto list = engine::GameObject::create("List");
    auto templ = element("Tile", list.get());
    // Flag and attacher are set before the copying, so the copies carry both. The size of 3 below
    // shows that the tiles enter the holder's shrinkList and the template does not.
    templ.object->setActive(false);
    templ.manager->isTemplateInstance = true;
    templ.manager->Attatchers = {holder.manager};

    std::vector<std::shared_ptr<engine::GameObject>> tiles;
    for (int i = 0; i < 3; ++i) {
        tiles.push_back(engine::GameObject::instantiate(*templ.object, list.get()));
        tiles.back()->setActive(true);
    }
    advance(0.05);
    ASSERT_EQ(holder.manager->shrinkList.size(), 3u);
    auto playerOf = [&](int i) {
        return tiles[static_cast<size_t>(i)]->getComponent<engine::Animation>();
    };

    // Tile 0 chooses: it rattles, while tiles 1 and 2 and the holder shrink. The template's count
    // of 0 also shows that the copies play on their own Animation, not on the one they were copied
    // from.
    tiles[0]->getComponent<UIAnimationManager>()->shrinkOthers();
    EXPECT_EQ(playerOf(0)->timesPlayed("ShrinkButton"), 0);
    EXPECT_EQ(playerOf(0)->timesPlayed("RattleShrink"), 1);
    EXPECT_EQ(playerOf(1)->timesPlayed("ShrinkButton"), 1);
    EXPECT_EQ(playerOf(2)->timesPlayed("ShrinkButton"), 1);
    EXPECT_EQ(holder.player->timesPlayed("ShrinkButton"), 1);
    EXPECT_EQ(templ.player->timesPlayed("ShrinkButton"), 0);

    // A destroyed tile takes out exactly its own entry.
    tiles[1]->destroy();
    EXPECT_EQ(holder.manager->shrinkList.size(), 2u);
    tiles[2]->getComponent<UIAnimationManager>()->shrinkOthersNoRattle();
    EXPECT_EQ(playerOf(0)->timesPlayed("ShrinkButton"), 1);
    EXPECT_EQ(playerOf(2)->timesPlayed("RattleShrink"), 0);
    EXPECT_EQ(holder.player->timesPlayed("ShrinkButton"), 2);

    // The holder's own choice slides the neighbours away.
    holder.manager->shrinkOthers();
    EXPECT_EQ(up.player->timesPlayed("LeaveUpAnim"), 1);
    EXPECT_EQ(down.player->timesPlayed("LeaveDown"), 1);

    // A copy without attachers, and an empty effect list, do nothing.
    auto lone = element("Lone");
    // up.player sits in this object's own shrinkList and still gets no shrink: with the flag set
    // the choice goes through the attachers, and here there are none.
    lone.manager->isTemplateInstance = true;
    lone.manager->shrinkList = {up.player};
    lone.manager->shrinkOthers();
    EXPECT_TRUE(lone.player->played().empty());
    EXPECT_EQ(up.player->timesPlayed("ShrinkButton"), 0);
}

TEST_F(AnimationManager, ParticlesShowOneEffectAtRandomAndPoptestStaysHidden) {
    auto stage = engine::GameObject::create("Stage");
    auto& party = stage->addComponent<particleManager>();
    party.playRandomOne(); // empty: nothing happens
    std::vector<engine::ParticleSystem*> effects;
    for (int i = 0; i < 3; ++i) {
        auto fx = engine::GameObject::create("Fx" + std::to_string(i), stage.get());
        effects.push_back(&fx->addComponent<engine::ParticleSystem>());
        party.partylist.push_back(effects.back());
    }
    party.isGame = true;
    std::set<int> picked;
    // With a fair pick among 3, the chance that 30 rounds miss one is about 3 * (2/3)^30, or 1 in
    // 64000, so the check on picked hardly ever fails by bad luck.
    for (int round = 0; round < 30; ++round) {
        stage->setActive(false);
        stage->setActive(true);
        int shown = 0;
        for (int i = 0; i < 3; ++i) {
            if (!effects[static_cast<size_t>(i)]->gameObject().activeSelf()) continue;
            ++shown;
            picked.insert(i);
            EXPECT_TRUE(effects[static_cast<size_t>(i)]->isPlaying());
        }
        EXPECT_EQ(shown, 1);
    }
    EXPECT_EQ(picked.size(), 3u);

    auto popup = engine::GameObject::create("Popup", stage.get());
    popup->addComponent<poptest>();
    stage->setActive(false);
    stage->setActive(true);
    // activeSelf() reads the popup's own flag and the stage is on again, so false means that the
    // popup itself was switched off.
    EXPECT_FALSE(popup->activeSelf());
}
