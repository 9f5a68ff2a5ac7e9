/*
 * Checks what a start leaves behind, in the stored documents, the sound dictionary, the visible
 * page and the crash reports, and then how the menu pages follow one another. The Startup tests
 * boot by themselves, so that they can look at the first run or change the stored catalog before a
 * restart. The Navigation tests begin on a booted menu and either press buttons, which brings the
 * tab pause into play, or set Globals::menuState and call updateUI, which shows the page at once.
 */
#include <fstream>

#include <nlohmann/json.hpp>

#include "MenuFixture.h"
#include "engine/CrashReport.h"
#include "engine/ObjectStoreWriter.h"
#include "scene/Catalogs.h"
#include "state/AudioClipFile.h"
#include "store/GameState.h"

namespace {

// Flushes first, as documents are written on another thread. A missing or damaged file makes the
// parse throw, which fails the test.
nlohmann::json readJson(const std::filesystem::path& p) {
    engine::ObjectStoreWriter::flush();
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

} // namespace

class Startup : public MenuFixture {};

TEST_F(Startup, FirstRunWritesTheDocumentsAndShowsTheMainPageWithMusic) {
    boot();
    // The settings document, member by member: the counter before any user sound, the
    // default accuracy and difficulty, and the filler slots.
    nlohmann::json settings = {{"uniqueID", 100000}, {"settingsVersion", 1}, {"accuracy", 1}};
    // Adds stringVar1 to stringVar5 and the same for boolVar and floatVar, so the expected
    // document has 3 + 15 = 18 members.
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        settings["stringVar" + n] = "morvel";
        settings["boolVar" + n] = false;
        settings["floatVar" + n] = 0.0;
    }
    // Whole documents are compared, so a member too many fails the test just as a missing one
    // does.
    EXPECT_EQ(readJson(dataDir.path() / "GameSettings"), settings);

    // The catalog document is the default catalog, without the secret categories.
    const auto& defaults = Globals::defaultCat->subsec;
    nlohmann::json categories = nlohmann::json::array();
    for (const auto& cat : defaults) {
        // Made as an array explicitly: a default json value is null, and a category without sounds
        // would then not match the stored empty list.
        nlohmann::json sounds = nlohmann::json::array();
        for (const auto& q : cat.questionList)
            sounds.push_back({{"soundName", q.soundName}, {"uniqueID", q.uniqueID}});
        // The colour floats widen to double in the json value and are compared exactly, so the
        // stored numbers must read back without any rounding difference.
        const auto& c = cat.catColor;
        categories.push_back({{"catName", cat.catName},
                              {"catColor", {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}},
                              {"questionList", sounds}});
    }
    EXPECT_EQ(readJson(dataDir.path() / "Catalog"), nlohmann::json({{"catalogGame", categories}}));

    ASSERT_EQ(menu->subsec.size(), defaults.size());
    // Compares clip pointers: the menu's sounds must share the clips of the default catalog, in
    // the same order.
    for (size_t c = 0; c < defaults.size(); ++c)
        for (size_t q = 0; q < defaults[c].questionList.size(); ++q)
            EXPECT_EQ(menu->subsec[c]->questionList[q]->sound, defaults[c].questionList[q].sound);

    // The dictionary has one entry per identifier, while the counts follow the rows: the default
    // catalog uses each of the two built-in sounds ten times.
    ASSERT_EQ(Globals::audioClipDictionary.size(), 2u);
    EXPECT_EQ(referenceCount(1), 10);
    EXPECT_EQ(referenceCount(2), 10);
    EXPECT_EQ(Globals::defaultAudioClip->sound, menu->defaultNewSound);
    EXPECT_EQ(Globals::emptySound, menu->EmptySound);

    EXPECT_TRUE(shown(menu->mainMenuUI));
    EXPECT_FALSE(shown(menu->categoryUI));
    ASSERT_TRUE(menu->music->audioSourceBackground->isPlaying());
    EXPECT_TRUE(menu->music->audioSourceBackground->loop);
    EXPECT_EQ(menu->music->audioSourceBackground->clip, menu->music->backgroundClip);
    EXPECT_EQ(events(), std::vector<std::string>{"start"});
    EXPECT_FALSE(log.has(engine::LogLevel::Exception));
}

TEST_F(Startup, TheSceneSoundsArePreloadedAfterStartUp) {
    boot();
    EXPECT_FALSE(catalogs::builtInSoundsReady()); // made one by one after start-up
    EXPECT_TRUE(runUntil(catalogs::builtInSoundsReady, 2.0));
}

TEST_F(Startup, AMissingBuiltInSoundIsReportedAtTheEndOfStartUp) {
    boot();
    // Identifiers of recorded sounds begin above 100000, so 99999 counts as a built-in sound that
    // cannot be found, not as a lost recording.
    menu->subsec.front()->questionList.front()->uniqueID = 99999; // no longer in the scene
    // Saved directly, because the change was made in memory only and the restart reads the catalog
    // from disk.
    GameState().SaveCatalog(menu->subsec);
    restart();
    EXPECT_TRUE(log.has(engine::LogLevel::Exception, "LoadingSavedAudioClipsProblems"));
    EXPECT_TRUE(shown(menu->mainMenuUI));
    // The row stays in the catalog and plays the default new sound instead, so the missing clip
    // does not stop the start.
    EXPECT_EQ(menu->subsec.front()->questionList.front()->sound, menu->defaultNewSound);
    EXPECT_EQ(engine::CrashReport::metadataValue("menuState"), "main");
    EXPECT_FALSE(std::filesystem::is_empty(engine::CrashReport::folder()));
}

class Navigation : public MenuFixture {
  protected:
    void SetUp() override { boot(); }
};

TEST_F(Navigation, TwoTabPressesWithinTheirPauseSwitchOnlyToTheFirst) {
    // The first press is made at 0 s and the second at 0.5 s, while the first is still in its
    // pause. At 1.5 s the settings page is up.
    ASSERT_TRUE(press("setMenu", "Settings"));
    advance(0.5);
    ASSERT_TRUE(press("setMenu", "Categories"));
    advance(1.0);
    EXPECT_EQ(Globals::menuState, Globals::menuTab::settings);
    EXPECT_TRUE(shown(menu->settingsMenuUI));
    EXPECT_FALSE(Globals::globalMutexStart);
    // Time enough for a second switch, had the press been put off: it is dropped, not queued.
    advance(2.0);
    EXPECT_EQ(Globals::menuState, Globals::menuTab::settings);
}

TEST_F(Navigation, BackToMainRemovesTheTilesAndSettingsHidesItsConfirmations) {
    Globals::menuState = Globals::menuTab::categories;
    menu->updateUI();
    ASSERT_TRUE(menu->subsec.front()->boundUI);
    Globals::menuState = Globals::menuTab::settings;
    menu->updateUI();
    // Opened by hand, so that the next updateUI has something to hide although the page itself
    // does not change.
    menu->settings.settingAffirmation->setActive(true);
    menu->settings.restoreToDefaltsAffirmation->setActive(true);
    menu->settings.numberOfSupportedCategoriesRestoreUI->setActive(true);
    menu->updateUI();
    EXPECT_FALSE(shown(menu->settings.settingAffirmation));
    EXPECT_FALSE(shown(menu->settings.restoreToDefaltsAffirmation));
    EXPECT_FALSE(shown(menu->settings.numberOfSupportedCategoriesRestoreUI));

    ASSERT_TRUE(press("exitSettings"));
    EXPECT_TRUE(shown(menu->mainMenuUI));
    for (auto& cat : menu->subsec)
        EXPECT_FALSE(cat->boundUI);
}

TEST_F(Navigation, DisabledHidesEveryPageButKeepsTheMusic) {
    // Stopped first, so that the last check shows updateUI starting the music again and not merely
    // leaving it alone.
    menu->music->audioSourceBackground->stop();
    Globals::menuState = Globals::menuTab::disabled;
    menu->updateUI();
    for (auto* p : {menu->mainMenuUI, menu->categoryUI, menu->settingsMenuUI, menu->GameSetupUI,
                    menu->playerMenuUI, menu->chooseCatUI})
        EXPECT_FALSE(shown(p)) << p->name;
    EXPECT_TRUE(menu->music->audioSourceBackground->isPlaying());
}

TEST_F(Navigation, SetUpPageOffersAtMostTheRememberedNumberOfRandomSounds) {
    struct Case {
        int pool;
        bool all;
        std::string shownNumber;
    };
    // The remembered number is 3. A pool of 2 shows min(2, 3) = 2 and a pool of 8 shows 3. As the
    // larger pools come after the small one, they also show that the cut to 2 did not replace the
    // remembered number.
    for (const Case& c : {Case{2, true, "2"}, Case{8, true, "3"}, Case{8, false, "3"}}) {
        auto quiz = std::make_shared<Subsection>();
        quiz->questionList = addCategoryOf(c.pool, "Pool")->questionList;
        Globals::currentQuiz = quiz;
        Globals::chooseAll = c.all;
        Globals::menuState = Globals::menuTab::GameSetup;
        menu->updateUI();
        EXPECT_EQ(menu->setup.numQuestions->text, c.shownNumber) << c.pool;
        EXPECT_EQ(quiz->totalQuestions, c.pool);
        // The number box and the button for choosing by hand exclude each other; the number itself
        // stays at 3 while its box is hidden.
        EXPECT_EQ(shown(menu->setup.NumRandomQuestionsUI), c.all);
        EXPECT_EQ(shown(menu->setup.gameSetupChooseQuestionsUI), !c.all);
    }
}
