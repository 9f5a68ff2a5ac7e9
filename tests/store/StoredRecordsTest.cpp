#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "state/Subsection.h"
#include "store/GameCatalog.h"
#include "store/GameSettings.h"
#include "support/StoreFixture.h"

TEST(StoredSettings, OutOfRangeOrUnreadableValuesLoadAsTheDefaults) {
    struct Case {
        const char* stored;
        Globals::Accuracy accuracy;
        Globals::Difficulty difficulty;
    };
    const Case cases[] = {
        {R"({"accuracy":2,"floatVar1":2.0})", Globals::Accuracy::Detailed,
         Globals::Difficulty::Hard},
        {R"({"accuracy":0,"floatVar1":1.7})", Globals::Accuracy::Basic,
         Globals::Difficulty::Medium},
        {R"({"accuracy":1.0,"floatVar1":-0.5})", Globals::Accuracy::Standard,
         Globals::Difficulty::Easy},
        {R"({"accuracy":3,"floatVar1":3.0})", Globals::Accuracy::Standard,
         Globals::Difficulty::Easy},
        {R"({"accuracy":-1,"floatVar1":-1})", Globals::Accuracy::Standard,
         Globals::Difficulty::Easy},
        {R"({"accuracy":1.5,"floatVar1":1e300})", Globals::Accuracy::Standard,
         Globals::Difficulty::Easy},
        {R"({"accuracy":"2","floatVar1":"2"})", Globals::Accuracy::Standard,
         Globals::Difficulty::Easy},
        {R"({})", Globals::Accuracy::Standard, Globals::Difficulty::Easy},
        // The filler slots are never read, whatever they hold.
        {R"({"accuracy":2,"floatVar1":1,"stringVar1":7,"boolVar3":"x","floatVar2":[1]})",
         Globals::Accuracy::Detailed, Globals::Difficulty::Medium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Globals::accuracy = Globals::Accuracy::Basic;
        Globals::difficulty = Globals::Difficulty::Hard;
        nlohmann::json::parse(c.stored).get<GameSettings>().UpdateGameSettings();
        EXPECT_EQ(Globals::accuracy, c.accuracy);
        EXPECT_EQ(Globals::difficulty, c.difficulty);
    }
    resetGlobals();
}

TEST(StoredSettings, CarryTheCounterVersionAndTutorialFlag) {
    GameSettings saved;
    Globals::curSoundUniqueID = 100042;
    Globals::settingsVersion = 3;
    Globals::tutorialFinished = true;
    saved.CopyGameSettings();
    resetGlobals();
    nlohmann::json(saved).get<GameSettings>().UpdateGameSettings();
    EXPECT_EQ(Globals::curSoundUniqueID, 100042);
    EXPECT_EQ(Globals::settingsVersion, 3);
    EXPECT_TRUE(Globals::tutorialFinished);
    resetGlobals();
}

TEST(StoredCatalog, RoundTripKeepsNamesColoursAndOrderOnly) {
    GameState::Catalog live;
    EXPECT_EQ(nlohmann::json([&] {
                  GameCatalog c;
                  c.CopyGameCatalog(live);
                  return c;
              }()),
              nlohmann::json::parse(R"({"catalogGame":[]})"));

    for (const char* name : {"Birds", "Empty"}) {
        live.push_back(std::make_shared<Subsection>());
        live.back()->catName = name;
    }
    live[0]->catColor = {0.25f, 0.5f, 0.75f, 1.0f};
    live[0]->totalQuestions = 4;
    for (int64_t id : {100002, 7, 100001}) {
        auto q = std::make_shared<question>();
        q->uniqueID = id;
        q->soundName = "n" + std::to_string(id);
        q->difficulty = Globals::Difficulty::Hard;
        q->sound = toneClip("c", 0.01f);
        live[0]->questionList.push_back(q);
    }

    GameCatalog saved;
    saved.CopyGameCatalog(live);
    const auto text = nlohmann::json(saved).dump();
    GameState::Catalog back;
    nlohmann::json::parse(text).get<GameCatalog>().UpdateGameCatalog(back);

    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->catName, "Birds");
    EXPECT_EQ(back[0]->catColor, (engine::Color{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(back[0]->totalQuestions, 0);
    ASSERT_EQ(back[0]->questionList.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& q = *back[0]->questionList[i];
        EXPECT_EQ(q.uniqueID, live[0]->questionList[i]->uniqueID);
        EXPECT_EQ(q.soundName, live[0]->questionList[i]->soundName);
        EXPECT_EQ(q.difficulty, Globals::Difficulty::Easy);
        EXPECT_EQ(q.sound, nullptr);
    }
    EXPECT_EQ(back[1]->catName, "Empty");
    EXPECT_TRUE(back[1]->questionList.empty());
}

TEST(StoredCatalog, DocumentOfTheWrongShapeIsRefusedWhole) {
    for (const char* text : {R"({"catalogGame":{}})", R"({"catalogGame":[{"catName":3}]})",
                             R"({"catalogGame":[{"questionList":[{"uniqueID":"100001"}]}]})",
                             R"({"catalogGame":[7]})", R"([])"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(nlohmann::json::parse(text).get<GameCatalog>(), nlohmann::json::exception);
    }
    // Missing members keep their defaults.
    const auto c =
        nlohmann::json::parse(R"({"catalogGame":[{"questionList":[{}]}]})").get<GameCatalog>();
    ASSERT_EQ(c.catalogGame.size(), 1u);
    EXPECT_EQ(c.catalogGame[0].questionList[0].uniqueID, 0);
}
