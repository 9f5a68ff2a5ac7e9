/*
 * Checks what happens around an error: the hook copies the game's state into the crash metadata,
 * frees the guard flags and leaves the controls usable. The errors come from a throwing handler, a
 * direct call of the hook and a recording that cannot be written. The order matters throughout,
 * since the metadata must show the flags as they were before they were freed. The later tests
 * cover guards held by waiting menu sequences, which can be stopped or can outlive the release.
 */
#include <fstream>

#include <nlohmann/json.hpp>

#include "MenuFixture.h"
#include "diagnostics/ExceptionManager.h"
#include "diagnostics/GuardFlags.h"
#include "engine/CrashReport.h"
#include "engine/Log.h"

namespace {
// Goes through the guards' own list, so a flag added there is covered without a change here.
bool anyGuardSet() {
    for (const auto& flag : guards::all())
        if (*flag.value) return true;
    return false;
}
} // namespace

class Diagnostics : public MenuFixture {
  protected:
    void SetUp() override { boot(); }
};

TEST_F(Diagnostics, AHandlerThatThrowsIsReportedFreesTheGuardsAndTheControlsWorkAgain) {
    // Some flags are raised and globalMutex is left down, so the snapshot has to show both True
    // and False.
    Globals::globalMutexStart = true;
    Globals::globalMutexSound = true;
    Globals::isRecording = true;
    auto* add = engine::ui::findButton(scene(), "setMenu");
    ASSERT_TRUE(add);
    // A control of no guards of its own, so that the press reaches the handler while the
    // flags are held.
    add->operation = "brokenControl";
    add->onClick = [] { throw std::runtime_error("broken handler"); };
    ASSERT_TRUE(engine::ui::press(*add));
    EXPECT_TRUE(log.has(engine::LogLevel::Exception, "broken handler"));
    EXPECT_FALSE(anyGuardSet());
    // The flags are already down at this point, yet the metadata says True: the snapshot was taken
    // before the release.
    EXPECT_EQ(engine::CrashReport::metadataValue("globalMutexStart"), "True");
    EXPECT_EQ(engine::CrashReport::metadataValue("globalMutexSound"), "True");
    EXPECT_EQ(engine::CrashReport::metadataValue("globalIsRecording"), "True");
    EXPECT_EQ(engine::CrashReport::metadataValue("globalMutex"), "False");
    EXPECT_EQ(engine::CrashReport::metadataValue("menuState"), "main");
    EXPECT_EQ(engine::CrashReport::metadataValue("currentState"), "Start");
    EXPECT_EQ(engine::CrashReport::metadataValue("accuracy"), "Standard");
    EXPECT_EQ(engine::CrashReport::metadataValue("playerIndex"), "0");
    for (const char* key : {"currentQuestion", "currentQuiz", "ARR"})
        EXPECT_EQ(engine::CrashReport::metadataValue(key), "NULL") << key;

    // The report written for it carries the snapshot.
    std::vector<std::filesystem::path> reports;
    for (auto& e : std::filesystem::directory_iterator(engine::CrashReport::folder()))
        reports.push_back(e.path());
    // A single throw must give exactly one report.
    ASSERT_EQ(reports.size(), 1u);
    std::ifstream in(reports.front());
    const auto report = nlohmann::json::parse(in);
    EXPECT_EQ(report["message"], "broken handler");
    const auto& meta = report["metadata"];
    for (const char* key : {"currentState", "menuState", "playerIndex", "accuracy", "globalMutex",
                            "globalMutexDelete", "globalMutexTransition", "globalMutexStart",
                            "globalMutexPlayer", "globalMutexSound", "globalIsRecording",
                            "currentQuestion", "currentQuiz", "AudioSource", "ARR"})
        EXPECT_TRUE(meta.contains(key)) << key;
    EXPECT_EQ(meta["globalMutexStart"], "True");

    // The other controls work again.
    ASSERT_TRUE(press("setMenu", "Categories"));
    advance(1.3);
    EXPECT_TRUE(shown(menu->categoryUI));
}

// Only an entry of level Exception triggers the hook. A plain error leaves the held guard and the
// empty metadata as they are.
TEST_F(Diagnostics, AnErrorEntryIsNotAnException) {
    Globals::globalMutex = true;
    engine::CrashReport::clearMetadata();
    engine::Log::error("SaveCatalog Error disk full");
    EXPECT_TRUE(Globals::globalMutex);
    EXPECT_TRUE(engine::CrashReport::metadata().empty());
}

TEST_F(Diagnostics, TheSnapshotDescribesTheQuizSoundBySound) {
    auto quiz = std::make_shared<Subsection>();
    for (int i = 0; i < 3; ++i) {
        auto q = std::make_shared<question>();
        q->soundName = "S" + std::to_string(i);
        q->uniqueID = 200 + i;
        // The middle sound gets no clip, to show how the snapshot describes a gap.
        if (i != 1)
            q->sound = engine::AudioClip::create("clip" + std::to_string(i), 22050, 1, 44100);
        quiz->questionList.push_back(q);
    }
    Globals::currentQuiz = quiz;
    Globals::currentQuestion = quiz->questionList[0];
    Globals::audioSource = menu->origionalAudioManager;
    ExceptionManager::HandleException(engine::LogLevel::Exception, "x", "");
    auto v = [](const std::string& k) { return engine::CrashReport::metadataValue(k); };
    EXPECT_EQ(v("NumQuestions"), "3");
    // The space in the key matters: "SoundName 1" is the name of the question, "SoundName1" that
    // of its clip, which is empty here for want of a clip. The keys of the current question differ
    // in the same way, with a space at the end.
    EXPECT_EQ(v("SoundName 1"), "S1");
    EXPECT_EQ(v("SoundUniqueID 2"), "202");
    EXPECT_EQ(v("SoundAudioClip1"), "NULL");
    EXPECT_EQ(v("SoundName0"), "clip0");
    // 22050 frames at 44100 Hz are half a second.
    EXPECT_EQ(v("SoundLength2"), "0.5");
    EXPECT_EQ(v("SoundReadyToPlay2"), "True");
    EXPECT_EQ(v("SoundName1"), "");
    EXPECT_EQ(v("CQSoundName "), "S0");
    EXPECT_EQ(v("CQSoundName"), "clip0");
    EXPECT_EQ(v("AudioSource"), "False");
    EXPECT_EQ(v("AudioSourceClip"), "NULL");
}

TEST_F(Diagnostics, StoppingTheMenuSequencesReleasesTheirGuards) {
    Globals::menuState = Globals::menuTab::chooseCat;
    menu->updateUI();
    ASSERT_TRUE(press("chooseAll"));
    EXPECT_TRUE(Globals::globalMutex && Globals::globalMutexStart);
    menu->StopSequences();
    EXPECT_FALSE(Globals::globalMutex || Globals::globalMutexStart);
    // Longer than the 1.2 s after which the page would have come up.
    advance(1.5);
    EXPECT_FALSE(shown(menu->GameSetupUI)); // the stopped wait never shows the page
}

// A save whose recording cannot be written raises its error while the page's rebuild still
// holds the save's guards: a guard taken after the hook freed them is not released by the
// rebuild's end.
TEST_F(Diagnostics, TheFreedGuardsOfAPendingRebuildAreNotReleasedAgain) {
    menu->categories.addCat("Mine", {1, 0, 0, 1});
    openCategory("Mine");
    saveUnwritableRecording();
    ASSERT_TRUE(log.has(engine::LogLevel::Exception, "SavingAudioClipsProblem"));
    EXPECT_FALSE(anyGuardSet());

    // The rename popup's wait (0.5 s) takes the guard before the rebuild (1.2 s) ends.
    advance(0.9);
    ASSERT_TRUE(press("enablePopDelayed"));
    // With the save at time 0, this is 0.9 + 0.35 = 1.25 s: past the rebuild's end at 1.2 s and
    // before the popup's at 0.9 + 0.5 = 1.4 s. In that gap only the popup holds globalMutex, so a
    // second release by the rebuild would show.
    advance(0.35); // the rebuild has ended
    EXPECT_TRUE(shown(menu->editCategoryUI));
    EXPECT_TRUE(Globals::globalMutex);
    EXPECT_FALSE(Globals::globalMutexStart);
    advance(0.3); // the popup's wait has ended
    EXPECT_FALSE(Globals::globalMutex);
}
