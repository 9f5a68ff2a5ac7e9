#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "audio/SaveWav.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/TaskPool.h"
#include "engine/Ui.h"
#include "state/Subsection.h"
#include "support/StoreFixture.h"

using engine::LogLevel;
namespace fs = std::filesystem;

namespace {
// The data folder on a disk of its own: a small tmpfs mounted over it while the object
// lives, when this machine lets the test mount.
class DataDisk {
  public:
    DataDisk(fs::path at, const char* options) : at_(std::move(at)), options_(options) {
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options_) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~DataDisk() {
        makeWritable();
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return why_; }

    // Makes the folder read-only: the tmpfs remounted read-only, or else the folder made
    // immutable (root writes whatever the permission bits say). Returns the error that
    // writes then meet, or nothing when neither can be done here.
    std::optional<std::string> makeReadOnly() {
        if (mounted_ && remount(MS_RDONLY)) {
            readOnly_ = true;
            return std::strerror(EROFS);
        }
        if (setImmutable(true)) return std::strerror(EPERM);
        return std::nullopt;
    }
    void makeWritable() {
        if (readOnly_ && remount(0)) readOnly_ = false;
        if (immutable_) setImmutable(false);
    }

  private:
    bool remount(unsigned long flags) {
        const bool ok = ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | flags, options_) == 0;
        if (!ok) why_ = std::string("cannot remount: ") + std::strerror(errno);
        return ok;
    }
    // The folder and every folder in it.
    bool setImmutable(bool on) {
        std::vector<fs::path> folders{at_};
        std::error_code ec;
        for (const auto& f : fs::recursive_directory_iterator(at_, ec))
            if (f.is_directory()) folders.push_back(f.path());
        bool ok = true;
        for (const auto& folder : folders) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;
            bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            if (!done)
                why_ += std::string("; cannot make a folder immutable: ") + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            ok = ok && done;
        }
        immutable_ = on;
        if (on && !ok) setImmutable(false);
        return ok;
    }

    fs::path at_;
    const char* options_;
    bool mounted_ = false, readOnly_ = false, immutable_ = false;
    std::string why_;
};

// Every file of the data folder (sounds included) by name, with its size and a hash of its
// bytes.
std::map<std::string, std::pair<std::size_t, std::size_t>> filesOf(const fs::path& dir) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> out;
    engine::ObjectStoreWriter::flush();
    for (const auto& f : fs::recursive_directory_iterator(dir))
        if (f.is_regular_file() && f.path().filename() != "soundalike.log") {
            const std::string bytes = fileBytes(f.path());
            out[fs::relative(f.path(), dir).string()] = {bytes.size(),
                                                         std::hash<std::string>()(bytes)};
        }
    return out;
}
} // namespace

// A later run with a user sound in a category of its own; then the disk stops taking writes.
class DiskFailure : public StoreFixture {
  protected:
    void TearDown() override {
        engine::simulateDiskSpace(std::nullopt);
        StoreFixture::TearDown();
    }

    GameState::Catalog startWithSavedSound() {
        auto catalog = startUp();
        userSound = Globals::GenUniqueID();
        writeSound(userSound);
        catalog.push_back(std::make_shared<Subsection>());
        catalog.back()->catName = "Mine";
        auto q = std::make_shared<question>();
        q->uniqueID = userSound;
        q->soundName = "Mine";
        catalog.back()->questionList.push_back(q);
        EXPECT_TRUE(GameState().SaveCatalog(catalog));
        engine::ObjectStoreWriter::flush(); // on disk before the disk fails
        return catalog;
    }

    // With the disk refusing writes: every save fails, the panel says `error`, nothing saved
    // before changes, and the live state goes on; then `recover` lets the disk take writes.
    void expectNothingLost(GameState::Catalog& catalog, const std::string& error,
                           const std::function<void()>& recover) {
        const auto before = filesOf(dataDir.path());
        catalog.back()->catName = "Renamed";
        const SaveResult refused = GameState().SaveCatalog(catalog);
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.why.find(error), std::string::npos) << refused.why;
        EXPECT_TRUE(log.has(LogLevel::Error, "SaveCatalog Error "));

        const int64_t next = Globals::GenUniqueID();
        EXPECT_EQ(next, userSound + 1);
        EXPECT_TRUE(log.has(LogLevel::Error, "SaveGameSetting Error - "));
        // The counter's save has no caller to show it: it is told to the panel.
        EXPECT_TRUE(diskErrorPanel->activeSelf());
        EXPECT_FALSE(SaveWav::Save2(std::to_string(next), toneClip("take", 0.5f)));
        Globals::tutorialFinished = true;
        EXPECT_FALSE(GameState().SaveGameSettings());

        EXPECT_EQ(filesOf(dataDir.path()), before); // no temporary left, nothing changed
        EXPECT_EQ(catalog.back()->catName, "Renamed");
        EXPECT_FALSE(Globals::globalMutex);

        // Once the disk takes writes again, the next saves keep what the run changed.
        recover();
        diskErrorPanel->setActive(false);
        EXPECT_TRUE(GameState().SaveCatalog(catalog));
        EXPECT_TRUE(GameState().SaveGameSettings());
        EXPECT_FALSE(diskErrorPanel->activeSelf());
        restart();
        EXPECT_EQ(namesOf(startUp()),
                  (Names{{"Animals", {100, 101}}, {"Machines", {102}}, {"Renamed", {userSound}}}));
        waitForSounds();
        EXPECT_FALSE(Globals::problemLoadingSavedSounds);
        EXPECT_TRUE(Globals::tutorialFinished);
        EXPECT_EQ(Globals::GenUniqueID(), userSound + 2);
    }

    void closeEngine() {
        engine.reset();
        engine::TaskPool::waitAll();
    }

    int64_t userSound = 0;
};

TEST_F(DiskFailure, AFullDiskLosesNothingAndTheGameGoesOn) {
    auto catalog = startWithSavedSound();
    // The disk takes a few bytes of each save's temporary before it is full.
    engine::simulateDiskSpace(64);
    expectNothingLost(catalog, "No space left on device",
                      [] { engine::simulateDiskSpace(std::nullopt); });
}

TEST_F(DiskFailure, AFullTmpfsLosesNothingAndTheGameGoesOn) {
    DataDisk disk(dataDir.path(), "size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << disk.whyNot();
    restart(); // the engine's files on the small disk too
    auto catalog = startWithSavedSound();
    const fs::path filler = dataDir.path() / "filler";
    {
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ASSERT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    expectNothingLost(catalog, "No space left on device", [&] { fs::remove(filler); });
}

TEST_F(DiskFailure, AReadOnlyDataFolderLosesNothingAndTheGameGoesOn) {
    DataDisk disk(dataDir.path(), "size=4m");
    restart(); // on the tmpfs when it could be mounted, else on the plain folder
    startWithSavedSound();
    closeEngine(); // a folder with files open for writing cannot be remounted read-only
    auto error = disk.makeReadOnly();
    if (!error) GTEST_SKIP() << "cannot make a folder read-only here: " << disk.whyNot();

    // The documents still load; every save says why it fails.
    restart();
    auto catalog = startUp();
    ASSERT_EQ(catalog.back()->catName, "Mine");
    waitForSounds();
    EXPECT_FALSE(Globals::problemLoadingSavedSounds);
    expectNothingLost(catalog, *error, [&] { disk.makeWritable(); });
    waitForSounds();

    // An undecodable catalog there cannot be moved aside: it stays as it is, the game plays the
    // default categories and the panel names the file.
    const std::string broken = R"({"catalogGame":[{"catName":"Mine","questionList":[{"sou)";
    writeDocument("Catalog", broken);
    closeEngine();
    ASSERT_TRUE(disk.makeReadOnly());
    restart();
    auto defaultsOnly = startUp();
    EXPECT_EQ(namesOf(defaultsOnly), (Names{{"Animals", {100, 101}}, {"Machines", {102}}}));
    EXPECT_TRUE(diskErrorPanel->activeSelf());
    EXPECT_NE(diskErrorText->text.find((dataDir.path() / "Catalog").string()), std::string::npos)
        << diskErrorText->text;
    EXPECT_FALSE(GameState().SaveCatalog(defaultsOnly));
    EXPECT_EQ(fileBytes(dataDir.path() / "Catalog"), broken);
    waitForSounds();

    // Writable again, a later start keeps it aside and rebuilds the catalog as usual.
    disk.makeWritable();
    restart();
    EXPECT_EQ(namesOf(startUp()), (Names{{"Animals", {100, 101}}, {"Machines", {102}}}));
    EXPECT_TRUE(log.has(LogLevel::Error, "Catalog cannot be decoded"));
    waitForSounds();
}
