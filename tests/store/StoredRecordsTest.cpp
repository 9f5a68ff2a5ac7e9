/*
 * Checks how stored settings and catalogs are decoded, applied to the game state and encoded
 * again. The tests work on JSON text in memory: a document is parsed, converted to GameSettings or
 * GameCatalog, and then either compared directly or copied into the live state. The settings tests
 * that copy go through the static members of Globals, so they set the members they compare first
 * and call Globals::Reset() last, which keeps their values out of later tests. The catalog tests
 * copy to and from a local GameState::Catalog instead.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "state/Subsection.h"
#include "store/GameCatalog.h"
#include "store/GameSettings.h"
#include "support/StoreFixture.h"

// Difficulty is stored as a float in floatVar1 and loses its fraction on loading: 1.7 becomes 1,
// which is Medium and not Hard. A number with no matching enumerator does not refuse the document;
// only that member falls back, so accuracy 2 survives beside a floatVar1 of 1e300.
TEST(StoredSettings, MissingMembersLoadZeroAndValuesOutsideTheEnumerationsTheStartValues) {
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
        // Missing or null members are zero: Basic, Easy.
        {R"({})", Globals::Accuracy::Basic, Globals::Difficulty::Easy},
        {R"({"accuracy":null,"floatVar1":2})", Globals::Accuracy::Basic, Globals::Difficulty::Hard},
        // Outside the enumerations: the start values.
        {R"({"accuracy":3,"floatVar1":3.0})", Globals::Accuracy::Standard,
         Globals::Difficulty::Easy},
        {R"({"accuracy":-1,"floatVar1":-1})", Globals::Accuracy::Standard,
         Globals::Difficulty::Easy},
        {R"({"accuracy":2,"floatVar1":1e300})", Globals::Accuracy::Detailed,
         Globals::Difficulty::Easy},
        // The filler slots are never read, whatever they hold.
        {R"({"accuracy":2,"floatVar1":1,"stringVar1":7,"boolVar3":"x","floatVar2":[1]})",
         Globals::Accuracy::Detailed, Globals::Difficulty::Medium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Basic and Hard are not the start values, so a case that expects Standard or Easy passes
        // only if the load really assigns them.
        Globals::accuracy = Globals::Accuracy::Basic;
        Globals::difficulty = Globals::Difficulty::Hard;
        nlohmann::json::parse(c.stored).get<GameSettings>().UpdateGameSettings();
        EXPECT_EQ(Globals::accuracy, c.accuracy);
        EXPECT_EQ(Globals::difficulty, c.difficulty);
    }
    // Reset once after the loop, because the last case leaves its values in Globals.
    Globals::Reset();
}

// A wrong type, or a number its member cannot hold, throws instead of falling back. 4294967296 is
// 2^32, which cut to 32 bits would be 0 and pass for Basic. A fraction is refused in accuracy,
// though floatVar1 accepts one.
TEST(StoredSettings, DocumentOfTheWrongShapeIsRefusedWhole) {
    for (const char* text :
         {R"([1,2])", R"("settings")", R"(7)", R"({"accuracy":"2"})", R"({"accuracy":1.5})",
          R"({"accuracy":4294967296})", R"({"floatVar1":"2"})", R"({"boolVar1":"yes"})",
          R"({"boolVar1":1})", R"({"settingsVersion":[]})", R"({"uniqueID":100001.5})",
          // Identifiers beyond the 64-bit range, however they are written.
          R"({"uniqueID":9223372036854775808})", R"({"uniqueID":9223372036854775808.0})",
          R"({"uniqueID":1e300})", R"({"uniqueID":-1e300})"}) {
        SCOPED_TRACE(text);
        // The texts are all well-formed JSON, so the exception comes from the conversion and not
        // from the parser.
        EXPECT_THROW(nlohmann::json::parse(text).get<GameSettings>(), nlohmann::json::exception);
    }
    // The largest 64-bit value, 2^63 - 1, still loads, while one more is refused above.
    const auto top = nlohmann::json::parse(R"({"uniqueID":9223372036854775807})");
    EXPECT_EQ(top.get<GameSettings>().uniqueID, std::numeric_limits<int64_t>::max());
    // A whole number written with a decimal point counts as an identifier; 100001.5 above does
    // not.
    EXPECT_EQ(nlohmann::json::parse(R"({"uniqueID":100001.0})").get<GameSettings>().uniqueID,
              100001);
}

TEST(StoredSettings, CarryTheCounterVersionAndTutorialFlag) {
    GameSettings saved;
    Globals::curSoundUniqueID = 100042;
    Globals::settingsVersion = 3;
    Globals::tutorialFinished = true;
    saved.CopyGameSettings();
    // Wipes the live values, so the ones checked below can only have come through the saved
    // document.
    Globals::Reset();
    nlohmann::json(saved).get<GameSettings>().UpdateGameSettings();
    EXPECT_EQ(Globals::curSoundUniqueID, 100042);
    EXPECT_EQ(Globals::settingsVersion, 3);
    EXPECT_TRUE(Globals::tutorialFinished);
    Globals::Reset();
}

TEST(StoredCatalog, RoundTripKeepsNamesColoursAndOrderOnly) {
    GameState::Catalog live;
    // An empty catalog is written as an empty array, not as null or a missing member.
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
    // These fractions are exact in binary, so comparing for equality after the trip through text
    // is sound.
    live[0]->catColor = {0.25f, 0.5f, 0.75f, 1.0f};
    // Neither 0 nor the real count of 3, so the 0 expected below shows that the total is neither
    // stored nor worked out on loading.
    live[0]->totalQuestions = 4;
    // Out of numerical order, so sorting by identifier anywhere on the way would show.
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

    // The size checks that guard indexing are ASSERTs, as going on with a shorter list would read
    // past its end.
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

// One bad value deep inside a category or question refuses the entire catalog, so no partly filled
// one comes back. The identifier rules are those of the settings: no text, no fraction, nothing
// beyond 64 bits.
TEST(StoredCatalog, DocumentOfTheWrongShapeIsRefusedWhole) {
    for (const char* text :
         {R"({"catalogGame":{}})", R"({"catalogGame":[{"catName":3}]})",
          R"({"catalogGame":[{"questionList":[{"uniqueID":"100001"}]}]})",
          R"({"catalogGame":[{"questionList":[{"uniqueID":1e300}]}]})",
          R"({"catalogGame":[{"questionList":[{"uniqueID":100001.5}]}]})",
          R"({"catalogGame":[{"questionList":[{"uniqueID":9223372036854775808}]}]})",
          R"({"catalogGame":[{"catColor":{"r":"red"}}]})", R"({"catalogGame":[7]})", R"([])"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(nlohmann::json::parse(text).get<GameCatalog>(), nlohmann::json::exception);
    }
    // Missing members keep their defaults.
    const auto c =
        nlohmann::json::parse(R"({"catalogGame":[{"questionList":[{}]}]})").get<GameCatalog>();
    ASSERT_EQ(c.catalogGame.size(), 1u);
    EXPECT_EQ(c.catalogGame[0].questionList[0].uniqueID, 0);
    // The top of the range is an identifier like any other.
    const auto top = nlohmann::json::parse(
                         R"({"catalogGame":[{"questionList":[{"uniqueID":9223372036854775807}]}]})")
                         .get<GameCatalog>();
    EXPECT_EQ(top.catalogGame[0].questionList[0].uniqueID, std::numeric_limits<int64_t>::max());
}
