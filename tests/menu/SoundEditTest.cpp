/*
 * Drives a category's edit page and sound popup through button presses, typed names and a fed
 * microphone, then compares the catalog in memory with the reference counts, the files in the
 * sounds folder and the stored Catalog document. SetUp leaves a test on the page of the empty
 * category "Mine", and most tests go on with recordNewSound, whose returned identifier the later
 * checks follow. The common rule is that a recording's file stays while a catalog entry uses its
 * identifier, and that a failed save leaves catalog and files in agreement. Documents are written
 * on another thread, so some checks flush the writer first.
 */
#include "MenuFixture.h"
#include "audio/AudioRecorder.h"
#include <fstream>

#include "engine/CrashReport.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "state/AudioClipFile.h"
#include "support/StoreFixture.h"

#include <nlohmann/json.hpp>
#include <set>

// A category's edit page and the sound popup.
class SoundEditing : public MenuFixture {
  protected:
    void SetUp() override {
        boot();
        menu->categories.addCat("Mine", {1, 0, 0, 1});
        openCategory("Mine");
    }
    // The disk limit is set through a free function and not held by the fixture, so a test that
    // stops early at a failed ASSERT could otherwise leave it in force for the tests that follow.
    void TearDown() override {
        engine::simulateDiskSpace(std::nullopt);
        MenuFixture::TearDown();
    }
    std::shared_ptr<Subsection> mine() { return category("Mine"); }
    AudioRecorder* popupRecorder() {
        return menu->sounds.changesUI->getComponentInChildren<AudioRecorder>(true);
    }
    // Saves the popup and waits for the rebuilt page.
    void save() {
        // A failed ASSERT returns from this helper only. The calling test runs on, so it has to
        // check the outcome of the save itself.
        ASSERT_TRUE(press("saveAndCloseEditablePopUp"));
        advance(1.3); // the page is rebuilt after its pause
    }
    // Uses EXPECT because gtest's ASSERT macros need a void function. The new sound is read from
    // the front of the list, where a save puts it, so this helper fits only places where the save
    // is expected to succeed.
    int64_t recordNewSound(const std::string& name) {
        EXPECT_TRUE(press("addOne"));
        EXPECT_TRUE(engine::ui::enterText(
            *menu->sounds.changesUI->getComponentInChildren<engine::InputField>(), name));
        recordInPopup(tone(0.5));
        save();
        return mine()->questionList.front()->uniqueID;
    }
    // The identifiers of the files in the sounds folder.
    std::set<int64_t> soundFiles() const {
        // The writer thread may still have work queued; without the flush the listing could miss a
        // new file or show one that is about to go.
        engine::ObjectStoreWriter::flush();
        std::set<int64_t> ids;
        for (const auto& f : std::filesystem::directory_iterator(dataDir.path() / "sounds"))
            ids.insert(std::stoll(f.path().stem().string()));
        // The file name without its extension is the identifier, so 100001 comes from a stem of
        // "100001". A stem that does not start with a number makes stoll throw, and the test
        // fails.
        return ids;
    }
    // The identifiers of the user sounds that the stored catalog lists.
    std::set<int64_t> storedSounds() const {
        // Built-in sounds such as the placeholder, identifier 1, lie below the starting value and
        // are left out. Being a set, it holds an identifier once even if several categories list
        // it. Its caller asks for soundFiles first, whose flush brings the stored catalog up to
        // date.
        std::set<int64_t> ids;
        const auto doc = nlohmann::json::parse(fileBytes(dataDir.path() / "Catalog"));
        for (const auto& category : doc["catalogGame"])
            for (const auto& q : category["questionList"])
                if (const auto id = q["uniqueID"].get<int64_t>();
                    id >= Globals::startingLocUserAudioFiles)
                    ids.insert(id);
        return ids;
    }
};

TEST_F(SoundEditing, ANewRecordingGetsAnIdentifierAFileAndTheFirstRow) {
    const int64_t first = recordNewSound("Whistle");
    // The counter stands at 100000 in a fresh data folder and the first recording takes the next
    // number, so the second one gets 100002.
    EXPECT_EQ(first, 100001);
    EXPECT_TRUE(std::filesystem::exists(soundFile(first)));
    EXPECT_EQ(referenceCount(first), 1);
    const int64_t second = recordNewSound("Hum");
    EXPECT_EQ(second, 100002);
    // New sounds go in at the front: "Hum" is now at index 0 and "Whistle" at index 1, the order
    // that must also survive the restart below.
    ASSERT_EQ(mine()->questionList.size(), 2u);
    auto* row = mine()->questionList.front()->boundUI.get();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->getComponentInChildren<engine::Text>()->text, "Hum");
    EXPECT_EQ(events().back(), "add");

    // Everything is back after a restart.
    restart();
    // Looked up again, so that the checks read the catalog loaded from disk and not objects held
    // from before the restart.
    auto cat = category("Mine");
    ASSERT_TRUE(cat);
    ASSERT_EQ(cat->questionList.size(), 2u);
    EXPECT_EQ(cat->questionList[1]->soundName, "Whistle");
    EXPECT_EQ(cat->questionList[1]->uniqueID, 100001);
    // The entry can be listed before its clip has been read, so frames are run until the clip
    // arrives.
    ASSERT_TRUE(runUntil([&] { return cat->questionList[1]->sound != nullptr; }));
    EXPECT_GT(cat->questionList[1]->sound->samples(), 0);
}

TEST_F(SoundEditing, SavingWithoutRecordingUsesThePlaceholder) {
    ASSERT_TRUE(press("addOne"));
    save();
    ASSERT_EQ(mine()->questionList.size(), 1u);
    EXPECT_EQ(mine()->questionList[0]->soundName, "Untitled Sound");
    EXPECT_EQ(mine()->questionList[0]->uniqueID, 1);
    // The default catalog already uses identifier 1 ten times; this row makes it eleven.
    EXPECT_EQ(referenceCount(1), 11);
    // The sounds folder need not exist when nothing was recorded, and is_empty throws on a missing
    // path, so the existence test has to come first.
    EXPECT_FALSE(std::filesystem::exists(dataDir.path() / "sounds") &&
                 !std::filesystem::is_empty(dataDir.path() / "sounds"));
}

TEST_F(SoundEditing, RenamingKeepsTheIdentifierAndTheFile) {
    const int64_t id = recordNewSound("Whistle");
    // Remembered to show that a rename does not write the recording again: a rewrite under the
    // same name would change this time even if the bytes were equal.
    const auto written = std::filesystem::last_write_time(soundFile(id));
    ASSERT_TRUE(press("callEdit", "Whistle"));
    EXPECT_EQ(menu->sounds.currentQuestion, mine()->questionList[0]);
    engine::ui::enterText(*menu->sounds.changesUI->getComponentInChildren<engine::InputField>(),
                          "Tweet");
    save();
    EXPECT_EQ(mine()->questionList[0]->soundName, "Tweet");
    EXPECT_EQ(mine()->questionList[0]->uniqueID, id);
    EXPECT_EQ(referenceCount(id), 1);
    EXPECT_EQ(std::filesystem::last_write_time(soundFile(id)), written);
    // The next identifier would be id + 1. Its absence shows that the rename did not register a
    // second recording.
    EXPECT_EQ(Globals::audioClipDictionary.count(id + 1), 0u);
}

TEST_F(SoundEditing, ANewRecordingOfASoundReleasesItsOldFile) {
    const int64_t id = recordNewSound("Whistle");
    ASSERT_TRUE(press("callEdit", "Whistle"));
    recordInPopup(tone(0.5, 880));
    save();
    const int64_t now = mine()->questionList[0]->uniqueID;
    // A new take never overwrites the old file but gets its own identifier, here 100002 after
    // 100001. The old file is released once nothing uses it any more.
    EXPECT_EQ(now, id + 1);
    EXPECT_TRUE(std::filesystem::exists(soundFile(now)));
    EXPECT_FALSE(std::filesystem::exists(soundFile(id)));
    // A released identifier reads as -1 here and in the deletion test, not as 0.
    EXPECT_EQ(referenceCount(id), -1);
}

TEST_F(SoundEditing, ANewRecordingKeepsTheFileThatAMergedCopyStillUses) {
    const int64_t id = recordNewSound("Whistle");
    Globals::menuState = Globals::menuTab::categories;
    menu->updateUI();
    ASSERT_TRUE(toggle("toggle", "Mine"));
    ASSERT_TRUE(press("mergeCategories"));
    // The merged category lists the same identifier instead of a copy of the file, so the count
    // goes from 1 to 2. The new take in "Mine" gives up one use, which leaves 1 and keeps the
    // file.
    EXPECT_EQ(referenceCount(id), 2);
    openCategory("Mine");
    ASSERT_TRUE(press("callEdit", "Whistle"));
    recordInPopup(tone(0.5, 880));
    save();
    EXPECT_NE(mine()->questionList[0]->uniqueID, id);
    EXPECT_TRUE(std::filesystem::exists(soundFile(id))); // the copy in "Untitled" plays it
    EXPECT_EQ(referenceCount(id), 1);
}

TEST_F(SoundEditing, ATakeThatHoldsNoSoundIsNotARecording) {
    const int64_t id = recordNewSound("Whistle");
    // Kept as a pointer: the checks below ask for the very same clip object, not just for an equal
    // one.
    const auto clip = mine()->questionList[0]->sound;
    struct Case {
        const char* what;
        std::function<void()> take;
        const char* says;
    };
    // Two messages for two causes: this one when a take was captured but held nothing loud enough,
    // the next one when the recorder has no clip or only the shared empty sound.
    const char* quiet = "Too quiet \u2014 hold the microphone closer and try again. The sound "
                        "keeps the clip it had.";
    const char* nothing = "Nothing was recorded: the sound keeps the clip it had.";
    auto quietTone = [] {
        auto t = tone(0.5, 440);
        for (float& v : t)
            v *= 0.04f; // under the trimming's silence level
        return t;
    };
    const Case cases[] = {
        {"silence", [this] { recordInPopup(std::vector<float>(22050, 0.0f)); }, quiet},
        {"a quiet tone", [&] { recordInPopup(quietTone()); }, quiet},
        {"no microphone", [this] { popupRecorder()->soundRecorded = nullptr; }, nothing},
        {"the empty sound", [this] { popupRecorder()->soundRecorded = Globals::emptySound; },
         nothing},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(press("callEdit", "Whistle")) << c.what;
        // The take comes after the popup is open, since two of the cases replace the clip held by
        // the popup's recorder directly instead of recording.
        c.take();
        save();
        EXPECT_EQ(mine()->questionList[0]->uniqueID, id) << c.what;
        EXPECT_EQ(mine()->questionList[0]->sound, clip) << c.what;
        EXPECT_TRUE(shown(menu->sounds.nothingRecordedUI)) << c.what;
        EXPECT_EQ(
            menu->sounds.nothingRecordedUI->find("Message")->getComponent<engine::Text>()->text,
            c.says)
            << c.what;
        // Closes the panel, so that the next round's check cannot pass on a panel left over from
        // this one.
        ASSERT_TRUE(press("nothingRecordedOff"));
    }
    // A new sound with an empty take gets the placeholder.
    ASSERT_TRUE(press("addOne"));
    popupRecorder()->soundRecorded = nullptr;
    save();
    EXPECT_EQ(mine()->questionList[0]->uniqueID, 1);
    EXPECT_EQ(mine()->questionList[0]->sound, Globals::defaultAudioClip->sound);
    EXPECT_EQ(Globals::curSoundUniqueID, id); // no identifier spent
}

TEST_F(SoundEditing, ARecordingThatCannotBeWrittenShowsTheDiskErrorAndSavesNoIdentifier) {
    saveUnwritableRecording();
    EXPECT_TRUE(log.has(engine::LogLevel::Exception, "SavingAudioClipsProblem"));
    // The report names the sound and the identifier the failed take had been given. The name is
    // the default one for a sound saved without a typed name.
    EXPECT_EQ(engine::CrashReport::metadataValue("SavingAudioClip"), "Untitled Sound-100001");
    EXPECT_TRUE(shown(Globals::diskErrorConfigUI.get()));
    EXPECT_FALSE(Globals::diskErrorConfigTextUI->text.empty());
    EXPECT_TRUE(mine()->questionList.empty());
    EXPECT_EQ(Globals::audioClipDictionary.count(100001), 0u);
    // A failed save has to give back all three guards, just as a successful one does.
    EXPECT_FALSE(Globals::globalMutex || Globals::globalMutexStart || Globals::globalMutexSound);
    const std::string text = fileBytes(dataDir.path() / "Catalog");
    // Searches the raw text, so the identifier would be found anywhere in the document and not
    // just in the sound lists.
    EXPECT_EQ(text.find("100001"), std::string::npos);
}

// A take the stored catalog could not list leaves no file behind: the sound stays as stored,
// a re-recorded one with its previous recording, and the panel says the take was not kept.
TEST_F(SoundEditing, ATakeThatTheCatalogCannotListIsNotKept) {
    namespace fs = std::filesystem;
    const int64_t id = recordNewSound("Whistle");
    const auto clip = mine()->questionList[0]->sound;
    const std::string recording = fileBytes(soundFile(id));
    const fs::path catalog = dataDir.path() / "Catalog";
    const std::string stored = fileBytes(catalog);
    // Part of the disk limit set below, which has room for two settings documents, the recording
    // and half the catalog. With sizes of 200, 40000 and 3000 bytes the limit would be 400 + 40000
    // + 1500 = 41900: the take fits, but the catalog no longer does.
    const auto settings = fs::file_size(dataDir.path() / "GameSettings");
    struct Case {
        const char* what;
        std::function<void()> fail; // before each save
    };
    const Case cases[] = {
        {"a catalog held for the run",
         [&] {
             // Read while something else is in its place, then put back.
             fs::rename(catalog, dataDir.path() / "Catalog.real");
             // A directory cannot be read as a document, so the read throws StoreIoError. The
             // store then holds back writes of the catalog, even though the good file is in place
             // again before the save.
             fs::create_directory(catalog);
             std::string text;
             EXPECT_THROW(engine::ObjectStore::readText("Catalog", text), engine::StoreIoError);
             fs::remove(catalog);
             fs::rename(dataDir.path() / "Catalog.real", catalog);
         }},
        {"a disk that fills up during the catalog",
         [&] { engine::simulateDiskSpace(2 * settings + recording.size() + stored.size() / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each failure meets both ways of saving a take: one replaces the recording of a stored
        // sound, the other would add a row.
        const std::function<void()> takes[] = {
            [&] { ASSERT_TRUE(press("callEdit", "Whistle")); },
            [&] { ASSERT_TRUE(press("addOne")); },
        };
        for (const auto& open : takes) {
            // Set up anew before each take, because both takes of a case have to meet the failure.
            c.fail();
            open();
            recordInPopup(tone(0.5, 880));
            save();
            ASSERT_EQ(mine()->questionList.size(), 1u);
            EXPECT_EQ(mine()->questionList[0]->uniqueID, id);
            EXPECT_EQ(mine()->questionList[0]->sound, clip);
            EXPECT_EQ(soundFiles(), std::set<int64_t>{id});
            EXPECT_EQ(storedSounds(), std::set<int64_t>{id});
            EXPECT_EQ(fileBytes(soundFile(id)), recording);
            EXPECT_EQ(referenceCount(id), 1);
            // The dictionary is ordered by identifier, so nothing after id means that no entry is
            // left for the refused take, whichever number it had been given.
            EXPECT_EQ(Globals::audioClipDictionary.upper_bound(id),
                      Globals::audioClipDictionary.end());
            EXPECT_TRUE(shown(Globals::diskErrorConfigUI.get()));
            EXPECT_NE(Globals::diskErrorConfigTextUI->text.find("not kept"), std::string::npos)
                << Globals::diskErrorConfigTextUI->text;
            // Tells this case from a recording that could not be written: here the take is
            // withdrawn because of the catalog, and no exception is logged.
            EXPECT_FALSE(log.has(engine::LogLevel::Exception, "SavingAudioClipsProblem"));
            Globals::diskErrorConfigUI->setActive(false);
        }
        // Lifts the disk limit and the hold on the catalog, so that the next case starts from a
        // store that can write.
        engine::simulateDiskSpace(std::nullopt);
        engine::ObjectStore::releaseAll();
    }
}

TEST_F(SoundEditing, SavingDuringATakeSavesItTrimmed) {
    ASSERT_TRUE(press("addOne"));
    mic->feed(tone(0.5));
    ASSERT_TRUE(press("recordCat"));
    // The feed holds 0.5 seconds of tone and the save comes 0.8 seconds into the take, so the
    // capture has silence after the tone for the trimming to remove.
    advance(0.8);
    save(); // no stop press first
    ASSERT_EQ(mine()->questionList.size(), 1u);
    const auto& saved = mine()->questionList[0];
    ASSERT_TRUE(saved->sound);
    EXPECT_LT(saved->sound->samples(), 44100) << "the silence of the capture is cut off";
    EXPECT_TRUE(std::filesystem::exists(soundFile(saved->uniqueID)));
    EXPECT_FALSE(popupRecorder()->audioSource->isPlaying());
    EXPECT_FALSE(Globals::isRecording);
}

TEST_F(SoundEditing, ClosingANewSoundWithoutSavingChangesNothing) {
    ASSERT_TRUE(press("addOne"));
    // An edited popup is left in two steps: this opens the confirmation, and the next press closes
    // both panels.
    ASSERT_TRUE(press("enableconf"));
    ASSERT_TRUE(press("closeEditablePopUp"));
    EXPECT_FALSE(shown(menu->sounds.changesUI));
    EXPECT_FALSE(shown(menu->confirmPopUp));
    EXPECT_TRUE(mine()->questionList.empty());
    EXPECT_FALSE(menu->sounds.currentQuestion);
}

TEST_F(SoundEditing, DeletingSelectedSoundsTakesTheirFilesAfterTheSave) {
    const int64_t a = recordNewSound("A");
    const int64_t b = recordNewSound("B");
    const int64_t c = recordNewSound("C");
    // The rows are C, B, A from the top. Selecting the outer two shows that the removal follows
    // the selection even though the positions shift.
    ASSERT_TRUE(toggle("toggleChange", "A"));
    ASSERT_TRUE(toggle("toggleChange", "C"));
    ASSERT_TRUE(press("askDeleteSounds"));
    ASSERT_TRUE(press("remove"));
    ASSERT_EQ(mine()->questionList.size(), 1u);
    EXPECT_EQ(mine()->questionList[0]->uniqueID, b);
    EXPECT_FALSE(std::filesystem::exists(soundFile(a)));
    EXPECT_FALSE(std::filesystem::exists(soundFile(c)));
    EXPECT_TRUE(std::filesystem::exists(soundFile(b)));
    EXPECT_EQ(referenceCount(a), -1);
    // The rebuild of the page holds the guards until it has shown the rows.
    EXPECT_TRUE(Globals::globalMutexStart);
    advance(1.3);
    EXPECT_FALSE(Globals::globalMutex || Globals::globalMutexStart || Globals::globalMutexSound);

    // When the catalog cannot be written, the file of a deleted sound stays: the stored
    // catalog still lists it. (The earlier saves are on disk when it fails; the failure is
    // found on the writer thread and shown at the next frame.)
    engine::ObjectStoreWriter::flush();
    std::filesystem::remove(dataDir.path() / "Catalog");
    // A directory with something in it can be neither overwritten nor replaced by a file, so the
    // next write of the catalog is bound to fail.
    std::filesystem::create_directories(dataDir.path() / "Catalog" / "blocked");
    ASSERT_TRUE(toggle("toggleChange", "B"));
    ASSERT_TRUE(press("askDeleteSounds"));
    ASSERT_TRUE(press("remove"));
    EXPECT_TRUE(mine()->questionList.empty());
    EXPECT_TRUE(std::filesystem::exists(soundFile(b)));
    advance(0.02);
    EXPECT_TRUE(shown(Globals::diskErrorConfigUI.get()));
}

TEST_F(SoundEditing, TheAddLimit) {
    auto big = addCategoryOf(99, "Big");
    openCategory("Big");
    ASSERT_TRUE(press("addOne"));
    EXPECT_TRUE(shown(menu->sounds.changesUI));
    // Adding the same entry again brings the list from 99 to 100 without another recording. The
    // popup still opens at 99 and is refused at 100.
    big->questionList.push_back(big->questionList.front());
    ASSERT_TRUE(press("enableconf"));
    ASSERT_TRUE(press("closeEditablePopUp"));
    ASSERT_TRUE(press("addOne"));
    EXPECT_FALSE(shown(menu->sounds.changesUI));
    EXPECT_TRUE(shown(menu->sounds.numberOfSupportedSoundsInCategoryAddUI));
    // A refused press must not keep the guard.
    EXPECT_FALSE(Globals::globalMutex);
}

TEST_F(SoundEditing, RenamingASoundWhoseFileWouldNotLoadKeepsItsIdentifier) {
    const int64_t id = recordNewSound("Whistle");
    std::filesystem::remove(soundFile(id));
    restart();
    openCategory("Mine");
    // Loading goes on after the restart; the page is used only when the guard is free.
    ASSERT_TRUE(runUntil([] { return !Globals::globalMutex; }));
    ASSERT_FALSE(mine()->questionList[0]->sound); // the file was gone
    ASSERT_TRUE(press("callEdit", "Whistle"));
    engine::ui::enterText(*menu->sounds.changesUI->getComponentInChildren<engine::InputField>(),
                          "Tweet");
    save();
    EXPECT_EQ(mine()->questionList[0]->soundName, "Tweet");
    EXPECT_EQ(mine()->questionList[0]->uniqueID, id);
    EXPECT_FALSE(std::filesystem::exists(soundFile(id))); // no silence written in its place
    // The sound had no clip before the popup opened, so a missing clip alone must not be taken for
    // a failed recording.
    EXPECT_FALSE(shown(menu->sounds.nothingRecordedUI));
}
