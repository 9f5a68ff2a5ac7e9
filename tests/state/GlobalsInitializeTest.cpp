#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "state/AudioClipFile.h"
#include "state/Subsection.h"
#include "support/StoreFixture.h"

class GlobalsInitialize : public StoreFixture {};

TEST_F(GlobalsInitialize, StartsFromAnEmptyRunWithTheFirstShownAudioPlayer) {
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
