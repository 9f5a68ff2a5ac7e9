// The checks the random walker and `--check` scripts make after every action: each one holds
// on a fresh start and reports a fault planted in what it watches.
#include "MenuFixture.h"

#include <fstream>
#include <functional>

#include "app/headless/Invariants.h"
#include "menu/MainMenuManager.h"
#include "state/AudioClipFile.h"
#include "state/Subsection.h"
#include "state/question.h"

namespace {

namespace fs = std::filesystem;

// Waits for globalMutex to clear after boot, so the checks start from a settled menu.
class InvariantChecks : public MenuFixture {
  protected:
    void SetUp() override {
        boot();
        ASSERT_TRUE(runUntil([] { return !Globals::globalMutex; }));
    }
    // Builds a new checker for each call, so no answer depends on what an earlier checker saw.
    std::string broken() {
        headless::Invariants checks(*engine, dataDir.path());
        return checks.broken();
    }
};

} // namespace

TEST_F(InvariantChecks, EachCheckReportsAFaultPlantedInWhatItWatches) {
    ASSERT_EQ(broken(), "") << "a fresh start breaks nothing";
    // "Pair" needs two sounds, so that one is left when the rows case takes the other. "Pair 1"
    // and "Other 1" both get the id 100 but are separate records, which the next check accepts as
    // sound.
    const auto twoSounds = addCategoryOf(2, "Pair");
    const auto other = addCategoryOf(1, "Other");
    ASSERT_EQ(broken(), "");

    // undo has to put back all that plant changed, since the next case starts by asserting that
    // nothing is broken.
    struct Case {
        const char* check;
        std::function<void()> plant, undo;
        const char* report;
    };
    // Keeps the record taken out by the rows case alive until its undo puts it back; the lambdas
    // capture it by reference.
    std::shared_ptr<question> removed;
    const fs::path stray = dataDir.path() / "sounds" / "100777.wav";
    const Case cases[] = {
        {"records", [&] { other->questionList.push_back(twoSounds->questionList[0]); },
         [&] { other->questionList.pop_back(); },
         "the sound \"Pair 1\" is one record in the categories"},
        {"pages", [&] { menu->aboutMenuUI->setActive(true); },
         [&] { menu->aboutMenuUI->setActive(false); }, "more than one menu page is shown"},
        {"rows",
         [&] {
             // The page is built with both rows first. Taking "Pair 2" out of the list afterwards
             // leaves its row on screen without a record in the category.
             openCategory("Pair");
             removed = twoSounds->questionList.back();
             twoSounds->questionList.pop_back();
         },
         [&] { twoSounds->questionList.push_back(removed); },
         "a row of editCategoryUI stands for a record that is not in the category \"Pair\""},
        {"guards",
         [&] {
             // A guard that is merely set is normal, so it is held for one second more than
             // kGuardSeconds.
             Globals::globalMutexSound = true;
             advance(headless::Invariants::kGuardSeconds + 1);
         },
         [&] { Globals::globalMutexSound = false; }, "globalMutexSound is still set"},
        {"documents",
         [&] {
             // An ofstream makes no folders, so the parent has to exist before the file is
             // written.
             fs::create_directories(stray.parent_path());
             std::ofstream(stray) << "RIFF";
         },
         [&] { fs::remove(stray); }, "the file sounds/100777.wav belongs to no stored sound"},
        {"dictionary",
         [&] {
             auto entry = std::make_shared<AudioClipFile>();
             entry->uniqueID = 100778;
             entry->referenceCount = 1;
             Globals::audioClipDictionary[100778] = entry;
         },
         [&] { Globals::audioClipDictionary.erase(100778); },
         "the sound 100778 is counted 1 times in the dictionary but used by 0 records"},
        {"log", [] { engine::Log::exception("a planted failure"); }, [] {},
         "the log holds an exception: a planted failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        // One checker spans the plant: it answers once while all is well and again with the fault
        // in place.
        headless::Invariants checks(*engine, dataDir.path());
        ASSERT_EQ(checks.broken(), "");
        c.plant();
        EXPECT_NE(checks.broken().find(c.report), std::string::npos) << checks.broken();
        c.undo();
    }
}
