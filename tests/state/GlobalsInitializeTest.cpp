/*
 * Dirties the static members of Globals and checks what two calls make of them: Initialize, which
 * prepares a run, and Reset, which puts the members back to their start values. The members are
 * shared by whatever runs in the same process, so what one test leaves is there for the next
 * unless something clears it. Each test therefore changes members first, makes the call, then
 * compares.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "state/AudioClipFile.h"
#include "state/Subsection.h"
#include "support/StoreFixture.h"

class GlobalsInitialize : public StoreFixture {};

TEST_F(GlobalsInitialize, StartsFromAnEmptyRunWithTheFirstShownAudioPlayer) {
    // Created before the others, so a search that ignored the inactive state would find this
    // player first and fail the check.
    auto hidden = engine::GameObject::create("Hidden");
    hidden->addComponent<engine::AudioSource>();
    hidden->setActive(false);
    auto music = engine::GameObject::create("Music");
    auto& first = music->addComponent<engine::AudioSource>();
    engine::GameObject::create("Effects").get()->addComponent<engine::AudioSource>();

    Globals::audioClipDictionary[100001] = std::make_shared<AudioClipFile>();
    Globals::currentQuiz = std::make_shared<Subsection>();
    Globals::curSoundUniqueID = 100077;
    Globals::Initialize();

    EXPECT_EQ(Globals::audioSource.get(), &first);
    EXPECT_TRUE(Globals::audioClipDictionary.empty());
    EXPECT_EQ(Globals::currentQuiz, nullptr);
    EXPECT_EQ(Globals::curSoundUniqueID, 100000);
    EXPECT_EQ(Globals::persistentDataPath, dataDir.path().string());
    EXPECT_EQ(Globals::soundFilePath(100001), dataDir.path().string() + "/sounds/100001.wav");

    music->destroy();
    EXPECT_EQ(Globals::audioSource.get(), nullptr); // a weak handle, never dangling
}

// A run leaves members of every kind changed; Reset is what a new run finds, so a test that
// starts after another sees nothing of it.
TEST_F(GlobalsInitialize, ResetPutsEveryKindOfMemberBackToItsStartValue) {
    startUp();
    Globals::menuState = Globals::menuTab::settings;
    Globals::currentState = Globals::State::endResults;
    Globals::accuracy = Globals::Accuracy::Detailed;
    Globals::globalMutexStart = Globals::zqVisuals = Globals::isRecording = true;
    Globals::maxNumCategories = 1;
    Globals::unloadableSounds.insert(100001);
    Globals::isFinishedOriginalTask.store(true);
    Globals::originalAmpList->push_back({});
    Globals::playerList.push_back(nullptr);
    // These two guard the test itself: had startUp left them null and empty, the matching checks
    // after Reset would pass without Reset doing anything.
    ASSERT_NE(Globals::saveCounter, nullptr);
    ASSERT_FALSE(Globals::audioClipDictionary.empty());

    Globals::Reset();

    EXPECT_EQ(Globals::menuState, Globals::menuTab::main);
    EXPECT_EQ(Globals::currentState, Globals::State::Start);
    EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Standard);
    EXPECT_FALSE(Globals::globalMutexStart || Globals::zqVisuals || Globals::isRecording);
    EXPECT_EQ(Globals::maxNumCategories, 20);
    // Reset goes to 0, while Initialize sets the same counter to 100000; the two start values
    // differ.
    EXPECT_EQ(Globals::curSoundUniqueID, 0);
    EXPECT_EQ(Globals::startingLocUserAudioFiles, 100000);
    EXPECT_TRUE(Globals::unloadableSounds.empty());
    EXPECT_FALSE(Globals::isFinishedOriginalTask.load());
    // Reset must leave a usable empty list, not a null pointer; the ASSERT stops before the next
    // line dereferences it.
    ASSERT_NE(Globals::originalAmpList, nullptr);
    EXPECT_TRUE(Globals::originalAmpList->empty());
    EXPECT_TRUE(Globals::playerList.empty());
    EXPECT_TRUE(Globals::audioClipDictionary.empty());
    EXPECT_EQ(Globals::defaultCat.get(), nullptr);
    EXPECT_EQ(Globals::saveCounter, nullptr);
    EXPECT_TRUE(Globals::persistentDataPath.empty());
}
