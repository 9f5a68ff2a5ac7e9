// The game in a real window: start-up, pages drawn, pictures saved, a clean exit.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "AudioCheck.h"
#include "Desktop.h"
#include "GameDriver.h"
#include "scene/sounds/CatalogSounds.h"
#include "support/FitCheck.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A decoded image, four bytes to a pixel, row by row: 540 x 960 takes 2,073,600 bytes. A width of
// 0 means there is no picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool ok() const { return width > 0; }
};

// The final 4 asks stb_image for RGBA whatever the file holds; `channels` receives the file's own
// count and is not needed. A file that does not decode leaves the picture empty, so ok() is false.
Picture loadPng(const fs::path& file) {
    Picture p;
    int channels = 0;
    if (unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4)) {
        // The pixels are copied because the buffer belongs to stb_image and is freed right after.
        p.rgba.assign(data, data + std::size_t(p.width) * p.height * 4);
        stbi_image_free(data);
    }
    return p;
}

// Gives each test a folder, a display and a driver for the game. The display starts in the
// constructor and ends in the destructor, so it is still there when TearDown takes its picture.
// The members are built in the order they are declared: `game` uses `desktop` and `dir` and has to
// stay below both.
class WindowGame : public ::testing::Test {
  protected:
    explicit WindowGame(int screenWidth = 540, int screenHeight = 960)
        : desktop(screenWidth, screenHeight) {}
    // Named after the test alone, without its fixture, so tests of different fixtures need
    // different names to keep their folders apart.
    fs::path dir = fs::path(SOUNDALIKE_BINARY_DIR) / "e2e" /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Desktop desktop;
    // Number of pictures asked for so far; screenshot() works out the next file name from it.
    int shots = 0;

    void SetUp() override {
        // Clears what an earlier run left, so the game starts without saved data and no old
        // picture can pass for a new one.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        ASSERT_TRUE(desktop.ok()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
    }

    // Must be the same path that launch() passes as --ui-map.
    GameDriver game{desktop, dir / "ui.json"};

    // A failed game leaves a picture of where it stopped.
    void TearDown() override {
        // Skipped when the game has ended or never started, as nothing would answer the key.
        if (HasFailure() && desktop.running()) screenshot("failed-here");
    }

    // Every capture hears the cuckoo: the microphone file restarts with each recording.
    void cuckooMicrophone() {
        std::vector<float> cuckoo;
        for (const auto& s : sounds::defaultCatalogSounds())
            if (s.name == "Cuckoo") cuckoo = s.generate();
        // Stays empty if the catalog has no sound of that name.
        ASSERT_FALSE(cuckoo.empty());
        ASSERT_TRUE(writeRawFloats(dir / "microphone.raw", cuckoo));
    }

    // SDL's disk audio driver stands in for the sound card: what the game plays is written to
    // speakers.raw, and what it records is read from microphone.raw. A test that wants a working
    // microphone therefore writes that file before it records. The search waits for a visible
    // window before moving it, so on return there is one to click in.
    void launch() {
        ASSERT_TRUE(desktop.launch(
            {"--data-dir", (dir / "data").string(), "--screenshot-dir", (dir / "shots").string(),
             "--stats", (dir / "stats.txt").string(), "--ui-map", (dir / "ui.json").string()},
            {{"SDL_AUDIODRIVER", "disk"},
             {"SDL_DISKAUDIOFILE", (dir / "speakers.raw").string()},
             {"SDL_DISKAUDIOFILEIN", (dir / "microphone.raw").string()}}));
        // The window in the screen's corner: its points are the screen's.
        ASSERT_EQ(
            desktop.xdotool("search --sync --onlyvisible --name Soundalike windowmove %1 0 0"), 0);
        desktop.parkPointer(); // a hovered button would change the picture
    }

    // Saves the window's picture under `name` in the test's folder and loads it.
    Picture screenshot(const std::string& name) {
        std::this_thread::sleep_for(400ms); // a page fades in when it appears
        // The name the game is expected to give its next picture, with three digits: shot-003.png
        // for 3, shot-012.png for 12. The padding holds up to 99.
        const fs::path shot =
            dir / "shots" /
            ("shot-" + std::string(shots < 10 ? "00" : "0") + std::to_string(shots) + ".png");
        ++shots;
        desktop.xdotool("key F12");
        // Existing is not enough: the file may still be being written, so it has to decode too. On
        // timeout the caller gets an empty picture and can test ok().
        if (!waitFor([&] { return fs::exists(shot) && loadPng(shot).ok(); }, 10s)) return {};
        // The copy has a telling name, while the numbered original stays in shots.
        fs::copy_file(shot, dir / (name + ".png"), fs::copy_options::overwrite_existing);
        // Runs on each picture that was saved, so taking one can also fail the test over its
        // layout.
        checkFit(name);
        return loadPng(shot);
    }

    // Every page pictured fits a finger (support/FitCheck.h), read from the game's ui-map.
    void checkFit(const std::string& name) {
        std::ifstream in(dir / "ui.json");
        const auto map = nlohmann::json::parse(in, nullptr, false);
        if (map.is_discarded()) return; // being rewritten: the next picture's check reads it
        // Failures here do not stop the test, so one picture can report several faults.
        for (const auto& fault : fitcheck::faults(map))
            ADD_FAILURE() << name << ": " << fault;
    }
};

} // namespace

TEST_F(WindowGame, OpensInPortraitAndQuitsCleanly) {
    launch();
    const Picture first = screenshot("start");
    ASSERT_TRUE(first.ok()) << "no screenshot was written";
    // The default screen of the fixture, which the window is meant to fill.
    EXPECT_EQ(first.width, 540);
    EXPECT_EQ(first.height, 960);
    // The window belongs to its launcher: its class is the entry's StartupWMClass, and it
    // carries the launcher's icon for the docks.
    EXPECT_EQ(desktop.xdotool("search --class '^org\\.soundalike\\.Soundalike$'"), 0);
    // Asks xprop for the icon of the first window found. The status of a pipeline is that of its
    // last command, so 0 means grep saw an icon of 128 x 128.
    const std::string icon = "DISPLAY=" + desktop.display() +
                             " xprop -id \"$(DISPLAY=" + desktop.display() +
                             " xdotool search --name Soundalike | head -1)\" _NET_WM_ICON"
                             " | grep -q 'Icon (128 x 128)'";
    EXPECT_EQ(std::system(icon.c_str()), 0) << "the window has no icon";
    // A clean exit gives 0; a game that does not close in time gives -1 and fails here as well.
    EXPECT_EQ(desktop.close(), 0);
}

namespace {

// Share of pixels that differ clearly between two pictures of the same size.
double changedShare(const Picture& a, const Picture& b) {
    // Different sizes or an empty first picture count as wholly changed. The check also keeps the
    // loop below within both buffers.
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) return 1;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d += std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
        // Sums the differences of red, green and blue and leaves alpha out. A pixel off by 20 in
        // each gives 60 and does not count; 61 does. Small shifts of shade are thus ignored.
        changed += d > 60;
    }
    return double(changed) / double(a.rgba.size() / 4);
}

// Reads pairs of a name and a number. Gives -1 when the file or the name is missing, or when a
// value that is no number ends the reading first.
double figure(const fs::path& stats, const std::string& wanted) {
    std::ifstream in(stats);
    std::string key;
    double value = -1;
    while (in >> key >> value)
        if (key == wanted) return value;
    return -1;
}

// The loudest 0.4 s of a sound: a stretch that the speakers must play sample for sample.
std::vector<float> loudestPart(const std::vector<float>& s) {
    // 0.4 s at 44100 samples a second. A sound no longer than this is used whole.
    const std::size_t w = 17640;
    if (s.size() <= w) return s;
    std::size_t best = 0;
    double energy = 0, top = -1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // `energy` is the sum of squares over the last w samples: the new one is added and the one
        // that drops out is taken off, so a single pass is enough.
        energy += double(s[i]) * s[i];
        if (i >= w) energy -= double(s[i - w]) * s[i - w];
        // The first full window ends at i = 17639 and starts at 0; the next starts at 1. As `top`
        // begins at -1, even silence yields a window, and among equals the earliest stays.
        if (i + 1 >= w && energy > top) {
            top = energy;
            best = i + 1 - w;
        }
    }
    return {s.begin() + long(best), s.begin() + long(best + w)};
}

} // namespace

TEST_F(WindowGame, PlaysAWholeGameByClicks) {
    // A fatal failure inside a helper leaves just the helper; this macro makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(cuckooMicrophone());
    launch();

    ASSERT_TRUE(game.waitFor("setMenu", "Play")) << "the main page never showed";
    // Kept as the reference for the later pages, and for the return home at the end.
    const Picture mainPage = screenshot("1-main");
    ASSERT_TRUE(mainPage.ok());

    ASSERT_TRUE(game.press("setMenu", "Play"));
    ASSERT_TRUE(game.waitFor("countField"));
    const Picture players = screenshot("2-players");
    // More than 2 % of the window, that is over 10368 of its 518400 pixels.
    EXPECT_GT(changedShare(mainPage, players), 0.02);
    ASSERT_TRUE(game.enterPlayers({"Ann", "Bob"})) << game.problem();
    ASSERT_TRUE(game.waitFor("chooseSub", "Animals")) << "no category page";
    screenshot("3-categories");
    Picture setUp;
    // The picture is taken inside the step, because the set-up page is gone once startRandomGame()
    // returns.
    ASSERT_TRUE(game.startRandomGame("Animals", 1, [&] { setUp = screenshot("4-random-start"); }))
        << game.problem();
    EXPECT_GT(changedShare(players, setUp), 0.02) << "the set-up page looks like the player page";
    std::vector<Picture> turns;
    std::vector<std::string> shownWhileRecording;
    // Long enough to hear out any sound a random start of the category can draw.
    std::size_t longest = 0;
    for (const auto& s : sounds::defaultCatalogSounds())
        if (s.category == "Animals") longest = std::max(longest, s.generate().size());
    // Length in milliseconds plus 300 to spare: 88200 samples give 2300. Multiplying before
    // dividing keeps the part below a second.
    const auto listen = std::chrono::milliseconds(300 + longest * 1000 / 44100);
    // The picture is taken while the microphone is open, which makes the recording longer than the
    // 2.5 s given. Players count from 0 here and from 1 in the file names.
    ASSERT_TRUE(game.playTurn({"Ann", "Bob"}, listen, 2500ms, [&](int player) {
        turns.push_back(screenshot("5-recording-" + std::to_string(player + 1)));
        // Kept for the end of the test, where the sound's name among these texts tells which one
        // was drawn.
        if (player == 0) shownWhileRecording = game.texts();
    })) << game.problem();
    EXPECT_NE(std::find(shownWhileRecording.begin(), shownWhileRecording.end(), "Animals"),
              shownWhileRecording.end())
        << "the recording page does not name its category";
    // Fatal, as the lines below index both pictures.
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_GT(changedShare(mainPage, turns[0]), 0.05)
        << "the recording page looks like the main page";
    // The same page for the next player, with another name on it (a few hundred pixels).
    EXPECT_GT(changedShare(turns[0], turns[1]), 100.0 / (540 * 960));
    // Together with the line above: more than 100 pixels differ, but less than a tenth of the
    // window.
    EXPECT_LT(changedShare(turns[0], turns[1]), 0.1);

    // This and the later long limits leave time for the game's own work between pages; a page that
    // comes sooner ends the wait sooner.
    ASSERT_TRUE(game.waitFor("changeState", "", 60s)) << "no results page";
    std::this_thread::sleep_for(2s);
    const Picture results = screenshot("6-results");
    EXPECT_GT(changedShare(mainPage, results), 0.05) << "the results page looks like the main page";
    ASSERT_TRUE(game.press("changeState"));
    ASSERT_TRUE(game.waitFor("backToHomeCat", "", 30s)) << "no final ranking";
    std::this_thread::sleep_for(2s);
    const Picture ranking = screenshot("7-final");
    EXPECT_GT(changedShare(results, ranking), 0.01);
    ASSERT_TRUE(game.press("backToHomeCat"));
    ASSERT_TRUE(game.waitFor("setMenu", "Play", 20s)) << "not back home";
    std::this_thread::sleep_for(1s);
    const Picture home = screenshot("8-home");
    EXPECT_LT(changedShare(mainPage, home), 0.02) << "home is the main page again";
    // The game is closed before its sound and stats files are read, so nothing is being added to
    // them any more.
    EXPECT_EQ(desktop.close(), 0);

    // The speakers played the sound drawn for the game (its name was on the recording page),
    // and no sound of another category.
    const auto left = channel(readRawFloats(dir / "speakers.raw"), 2, 0);
    // Empty until a sound of the category is found by name among the texts of the recording page.
    std::string drawn;
    double drawnMatch = 0, others = 0;
    for (const auto& s : sounds::defaultCatalogSounds()) {
        const bool onPage = std::find(shownWhileRecording.begin(), shownWhileRecording.end(),
                                      s.name) != shownWhileRecording.end();
        if (s.category == "Animals" && onPage) {
            drawn = s.name;
            drawnMatch = bestMatch(left, loudestPart(s.generate()));
        } else if (s.category != "Animals") {
            // Keeps the best match of the other categories. Sounds of the same category that were
            // not drawn go into neither figure.
            others = std::max(others, bestMatch(left, loudestPart(s.generate())));
        }
    }
    // Without a name there was no comparison, and drawnMatch would still be 0.
    ASSERT_FALSE(drawn.empty()) << "no sound of the category named on the recording page";
    // The gap between 0.9 and 0.6 leaves room for chance likeness: the drawn sound has to match
    // closely, the others may match a little.
    EXPECT_GT(drawnMatch, 0.9) << drawn << " was not played";
    EXPECT_LT(others, 0.6) << "a sound of another category was played";
    // A missing figure reads as -1 and fails here too.
    EXPECT_GT(figure(dir / "stats.txt", "first_page_ms"), 0);
}

TEST_F(WindowGame, ARecordingWithoutAMicrophoneSaysSo) {
    // The capture device is listed but cannot open: its file is missing.
    launch();
    ASSERT_TRUE(game.press("setMenu", "Play"));
    ASSERT_TRUE(game.enterPlayers({"Ann"})) << game.problem();
    ASSERT_TRUE(game.startRandomGame("Animals", 1)) << game.problem();
    // The turn is played by hand from here, since playTurn() fails when the microphone does not
    // open.
    ASSERT_TRUE(game.waitFor("TransitionPlayer", "Ann", 30s));
    ASSERT_TRUE(game.waitForText("Next player", false));
    // Asks for absence, so it passes on the first look without the text. It has to come before the
    // record button is pressed.
    EXPECT_TRUE(game.waitForText("No microphone found", false, 1s)) << "not before trying";
    ASSERT_TRUE(game.press("playSound"));
    ASSERT_TRUE(game.press("record"));
    EXPECT_TRUE(game.waitForText("No microphone found", true, 5s));
    // The message alone is not enough: the game must not believe that it is recording either.
    EXPECT_FALSE(game.capturing());
    screenshot("no-microphone");
    EXPECT_EQ(desktop.close(), 0);
}

TEST_F(WindowGame, AnUnreadableCatalogIsNamedOnTheDiskErrorPanel) {
    // A folder where the catalog belongs: it exists, and cannot be read.
    fs::create_directories(dir / "data" / "Catalog");
    launch();
    ASSERT_TRUE(game.waitFor("DiskErrorsOff", "", 30s)) << "no disk-error panel";
    // Read while the panel is still up; the press below takes it away.
    const auto texts = game.texts();
    // Searches within each text, because the file's name may be part of a longer sentence.
    // waitForText() would need the whole text.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("Catalog") != std::string::npos;
    })) << "the panel does not name the file";
    screenshot("disk-error");
    ASSERT_TRUE(game.press("DiskErrorsOff"));
    ASSERT_TRUE(game.press("setMenu", "Categories")) << "the game does not go on";
    ASSERT_TRUE(game.waitFor("addCat"));
    EXPECT_EQ(desktop.close(), 0);
    // Checked after the exit, so anything the game writes on closing is covered as well.
    EXPECT_TRUE(fs::is_directory(dir / "data" / "Catalog")) << "what was there is kept";
}

TEST_F(WindowGame, ASecondCopyOnTheSameFolderSaysTheGameIsRunningAndExits) {
    launch();
    // The first copy must be up before the second starts, so that it is the second that finds the
    // folder in use.
    ASSERT_TRUE(game.waitFor("setMenu", "Play"));
    // Started again, as a double click does: a message (a box where the desktop can show one)
    // instead of a second window.
    const fs::path err = dir / "second-copy.txt";
    // Same data folder as the first copy, which is what makes them collide. argv points into these
    // strings, so the vector must not change until the spawn is done.
    std::vector<std::string> args = {SOUNDALIKE_EXE, "--data-dir", (dir / "data").string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by a null pointer, and that of the environment
    // likewise.
    argv.push_back(nullptr);
    const std::string display = "DISPLAY=" + desktop.display();
    // This is the whole environment of the second copy, as nothing is inherited. The dummy audio
    // driver keeps it away from the first copy's sound files.
    std::vector<char*> env = {const_cast<char*>(display.c_str()),
                              const_cast<char*>("SDL_AUDIODRIVER=dummy"), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Sends standard error (descriptor 2) to a file, where the message can be read after the exit.
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // Returns 0 or an error number.
    ASSERT_EQ(posix_spawn(&pid, SOUNDALIKE_EXE, &files, nullptr, argv.data(), env.data()), 0);
    posix_spawn_file_actions_destroy(&files);
    int status = -1;
    const bool ended = waitFor(
        [&] {
            // Return closes the message box where one is shown; without a box the search finds
            // nothing and the poll goes on. It is repeated because the box may appear late.
            desktop.xdotool("search --name 'Soundalike is already running' key Return");
            // With WNOHANG the call gives 0 while the process runs and its id once it has ended.
            // That also collects it, and the polling stops there, so `status` is filled once.
            return ::waitpid(pid, &status, WNOHANG) == pid;
        },
        15s);
    // On timeout the process is ended and collected, so that it does not outlive the test.
    if (!ended) ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
    ASSERT_TRUE(ended) << "the second copy still runs";
    // The exit code means something only after a normal exit, so that is tested first; a crash
    // fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream said(err);
    const std::string text((std::istreambuf_iterator<char>(said)), {});
    EXPECT_NE(text.find("already running with the data folder"), std::string::npos) << text;
    // The first copy must still react to a click after the second has come and gone.
    EXPECT_TRUE(game.press("setMenu", "Categories")) << "the first copy does not go on";
    EXPECT_EQ(desktop.close(), 0);
}

namespace {

// A step of a picture tour: a press that must find its control.
#define TOUR(step) ASSERT_TRUE(step) << game.problem()

} // namespace

TEST_F(WindowGame, PicturesOfEveryMenuPageAndPopup) {
    // A microphone far from the mouth: a take of it is too quiet to keep.
    std::vector<float> faint(44100 * 2);
    // Two seconds of a 440 Hz tone that peaks at 0.004, where full scale is 1.
    for (std::size_t i = 0; i < faint.size(); ++i)
        faint[i] = 0.004f * static_cast<float>(std::sin(2 * 3.14159265 * 440 * i / 44100.0));
    ASSERT_TRUE(writeRawFloats(dir / "microphone.raw", faint));
    launch();
    TOUR(game.waitFor("setMenu", "Play"));
    screenshot("main");
    TOUR(game.press("setMenu", "Categories"));
    TOUR(game.waitFor("addCat"));
    screenshot("categories");
    // No category has been ticked yet at this point, and the press brings up a notice.
    TOUR(game.press("mergeCategories"));
    TOUR(game.waitFor("MergeWarningsOff"));
    screenshot("categories-merge-notice");
    TOUR(game.press("MergeWarningsOff"));
    // The tick box is found by the category's name near it, on its tile or row.
    TOUR(game.press("toggle", "Animals"));
    TOUR(game.press("askDeleteCategories"));
    TOUR(game.waitFor("removeCategories"));
    screenshot("categories-delete-confirmation");
    // Answered with no: the game further down still needs this category.
    TOUR(game.press("confirmNoDelete"));
    TOUR(game.press("editPage", "Household"));
    TOUR(game.waitFor("addOne"));
    screenshot("category-edit");
    TOUR(game.press("enablePopDelayed"));
    TOUR(game.waitFor("saveCatName"));
    screenshot("category-name-popup");
    TOUR(game.press("disablePop"));
    // Without a text the first such button in the map is pressed, whichever sound it belongs to.
    TOUR(game.press("callEdit"));
    TOUR(game.waitFor("saveAndCloseEditablePopUp"));
    screenshot("sound-popup");
    // Asks to leave the popup, which brings up a confirmation; the next press accepts it.
    TOUR(game.press("enableconf"));
    TOUR(game.waitFor("closeEditablePopUp"));
    screenshot("sound-popup-leave-confirmation");
    TOUR(game.press("closeEditablePopUp"));
    // A save rebuilds the page: until it is done, its controls show that they wait.
    TOUR(game.press("callEdit"));
    TOUR(game.press("saveAndCloseEditablePopUp"));
    for (const char* name : {"exitSub", "addOne"}) {
        // A single look without waiting, since the state is a passing one: a wait could outlast
        // the rebuild.
        const auto c = game.find(name);
        EXPECT_TRUE(c && !c->enabled) << name << " looks pressable while the page is rebuilt";
    }
    screenshot("category-edit-busy");
    // press() waits until the button is usable again, so the tour goes on when the rebuild is
    // over.
    TOUR(game.press("exitSub"));
    TOUR(game.press("exitCat"));
    TOUR(game.press("setMenu", "Settings"));
    TOUR(game.waitFor("confirmSettings"));
    screenshot("settings");
    TOUR(game.press("confirmSettings"));
    TOUR(game.waitFor("saveAccuracySettings"));
    screenshot("settings-save-confirmation");
    // Closed without saving, as is the restore question below, so the settings are left as they
    // were.
    TOUR(game.press("closeSettingAffirmation"));
    TOUR(game.press("confirmRestoreToDefalts"));
    TOUR(game.waitFor("restoreDefaultSounds"));
    screenshot("settings-restore-confirmation");
    TOUR(game.press("disableRestoreToDefalts"));
    TOUR(game.press("exitSettings"));
    for (const char* page : {"How to play", "Tips", "About", "Credits"}) {
        TOUR(game.press("setMenu", page));
        std::this_thread::sleep_for(1500ms);
        screenshot(std::string("info-") + page);
        TOUR(game.press("setMenu", "Back"));
        // Makes sure the main page is back before the next entry is looked for.
        TOUR(game.waitFor("setMenu", "Play"));
    }
    std::this_thread::sleep_for(1500ms); // the last page switch ends
    TOUR(game.press("setMenu", "Play"));
    TOUR(game.waitFor("countField"));
    screenshot("players-count");
    TOUR(game.enterPlayers({"Ann"}));
    TOUR(game.waitFor("chooseSub", "Animals"));
    screenshot("choose-category");
    TOUR(game.press("chooseSub", "Animals"));
    TOUR(game.press("ChooseQuestions"));
    TOUR(game.waitFor("StartGameChoosenQuestions"));
    screenshot("choose-sounds");
    // The page for choosing sounds was opened just for its picture; the game itself is started
    // with a random one.
    TOUR(game.press("setMenu", "Back"));
    TOUR(game.press("chooseRandomSounds"));
    TOUR(game.type("numQuestions", "1"));
    TOUR(game.press("StartGame"));
    TOUR(game.waitFor("TransitionPlayer", "Ann", 30s));
    TOUR(game.waitForText("Next player", false));
    screenshot("recording-tutorial");
    // A turn begins with the sound: the record button comes with its first play, and the
    // take's play button with the take.
    auto shows = [&](const std::string& name) {
        // Looks once and does not wait, which suits the checks that a button is absent.
        for (const auto& c : game.controls())
            if (c.name == name) return true;
        return false;
    };
    // Must come before playSound is pressed, as that press brings the button in.
    EXPECT_FALSE(shows("record")) << "a record button before the sound was heard";
    EXPECT_FALSE(shows("play"));
    TOUR(game.press("playSound"));
    TOUR(game.waitFor("record"));
    EXPECT_FALSE(shows("play"));
    screenshot("recording-after-listening");
    TOUR(game.press("record"));
    std::this_thread::sleep_for(1500ms);
    // The same button starts and stops the take; the pause between the presses is the length
    // recorded.
    TOUR(game.press("record"));
    // The whole text has to match, dash included.
    EXPECT_TRUE(
        game.waitForText("Too quiet \u2014 hold the microphone closer and try again", true, 5s));
    screenshot("recording-too-quiet");
    TOUR(game.press("confirmExitToHome"));
    TOUR(game.waitFor("backToHome"));
    screenshot("recording-leave-confirmation");
    // Stays on the page, so the game is closed in the middle of a turn and must still exit with 0.
    TOUR(game.press("confirmNoExitToHome"));
    EXPECT_EQ(desktop.close(), 0);
}

namespace {

// One sound for `names`, recorded quickly; pictures of the results and the final ranking.
void playOneSound(GameDriver& game, const std::vector<std::string>& names,
                  const std::function<void(int)>& whileRecording = {}) {
    // Starts from the main page and ends on the results page, which the callers then picture. A
    // failed step leaves this function alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(game.press("setMenu", "Play"));
    ASSERT_TRUE(game.enterPlayers(names)) << game.problem();
    ASSERT_TRUE(game.startRandomGame("Animals", 1)) << game.problem();
    // Short times keep a game of many players quick: the sound need not be heard out, as no caller
    // checks what was played.
    ASSERT_TRUE(game.playTurn(names, 300ms, 700ms, whileRecording)) << game.problem();
    ASSERT_TRUE(game.waitFor("changeState", "", 90s)) << "no results page";
}

} // namespace

TEST_F(WindowGame, PicturesOfNinePlayersResultsAndRanking) {
    ASSERT_NO_FATAL_FAILURE(cuckooMicrophone());
    launch();
    const std::vector<std::string> names = {"Ann", "Bob", "Cy",  "Di", "Ed",
                                            "Flo", "Gus", "Hal", "Ivy"};
    ASSERT_NO_FATAL_FAILURE(playOneSound(game, names, [&](int player) {
        // Players count from 0, so 8 is the ninth, Ivy.
        if (player == 8) screenshot("nine-recording");
    }));
    std::this_thread::sleep_for(2s);
    screenshot("nine-results");
    ASSERT_TRUE(game.press("changeState"));
    ASSERT_TRUE(game.waitFor("backToHomeCat", "", 30s));
    std::this_thread::sleep_for(2s);
    screenshot("nine-final");
    EXPECT_EQ(desktop.close(), 0);
}

// A screen large enough for the largest window.
class WindowGameLargeScreen : public WindowGame {
  protected:
    // The base class takes the size because the display is started in its constructor and has no
    // call to change it later.
    WindowGameLargeScreen() : WindowGame(1080, 1920) {}
};

TEST_F(WindowGameLargeScreen, PicturesOfThreePlayersAtPhoneAndLargeSizes) {
    ASSERT_NO_FATAL_FAILURE(cuckooMicrophone());
    launch();
    // A phone held upright, then a large portrait screen.
    ASSERT_EQ(desktop.xdotool("search --name Soundalike windowsize %1 390 844"), 0);
    ASSERT_TRUE(game.waitFor("setMenu", "Play"));
    std::this_thread::sleep_for(500ms);
    const Picture phone = screenshot("phone-main");
    // The picture must have the new size, which shows that the game draws at the size of its
    // window and did not keep the old one.
    EXPECT_EQ(phone.width, 390);
    EXPECT_EQ(phone.height, 844);
    ASSERT_NO_FATAL_FAILURE(playOneSound(game, {"Ann", "Bob", "Cy"}, [&](int player) {
        if (player == 0) screenshot("phone-recording");
    }));
    std::this_thread::sleep_for(2s);
    screenshot("phone-results");
    ASSERT_TRUE(game.press("changeState"));
    ASSERT_TRUE(game.waitFor("backToHomeCat", "", 30s));
    std::this_thread::sleep_for(2s);
    screenshot("phone-final");
    ASSERT_EQ(desktop.xdotool("search --name Soundalike windowsize %1 1080 1920"), 0);
    std::this_thread::sleep_for(1s);
    // The window grew while the ranking was up, so this page has to be laid out anew in place, not
    // just opened at the large size.
    const Picture large = screenshot("large-final");
    EXPECT_EQ(large.width, 1080);
    ASSERT_TRUE(game.press("backToHomeCat"));
    ASSERT_TRUE(game.waitFor("setMenu", "Play", 20s));
    std::this_thread::sleep_for(1s);
    screenshot("large-main");
    // Pressed at the large size, so the places in the map must have followed the window for the
    // click to land.
    ASSERT_TRUE(game.press("setMenu", "Categories"));
    ASSERT_TRUE(game.waitFor("addCat"));
    screenshot("large-categories");
    EXPECT_EQ(desktop.close(), 0);
}
