// Runs the real binary on the scripts of tests/e2e/scripts and checks what they dumped.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "scene/sounds/Generators.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The status is what std::system returned, so it is a wait status and not an exit code: 0 means
// the program ended with 0, while an exit with 1 has to be read through WEXITSTATUS. The initial
// -1 is also what std::system gives when no child process could be made.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, not an error, so a missing log or replay
// file shows up in the check made on its text.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Googletest builds a new fixture for each test, so no test sees the folders of another. Within
// one test the folders outlive each run of the program, and that is how a restart is tested: a
// second run on the same dataDir finds only what the first one stored there.
class EndToEnd : public ::testing::Test {
  protected:
    TempDir work;     // the working folder: WAV files in, dumps out
    TempDir dataDir;  // the game's data folder
    TempDir stateDir; // $XDG_STATE_HOME: the logs go to its soundalike/

    // The script is named by its path under the source tree because the command changes to the
    // work folder first, where a bare script name would not be found.
    Outcome run(const std::string& script, const std::vector<std::string>& extra = {}) {
        const fs::path path = fs::path(SOUNDALIKE_SOURCE_DIR) / "tests/e2e/scripts" / script;
        return runCommand("--headless --script '" + path.string() + "' --data-dir '" +
                              dataDir.path().string() + "'",
                          extra);
    }
    // Each call overwrites the same inline.txt but keeps dataDir, so several calls in one test act
    // as successive starts of the program on one data folder.
    Outcome runInline(const std::string& text) {
        const fs::path path = work.path() / "inline.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program reads it.
        std::ofstream(path) << text;
        return runCommand("--headless --script '" + path.string() + "' --data-dir '" +
                          dataDir.path().string() + "'");
    }
    // `inlineScript`, when given, is written to inline.txt first; `prefix` goes before the
    // command (a `timeout`).
    Outcome runCommand(const std::string& args, const std::vector<std::string>& extra = {},
                       const std::string& inlineScript = "", const std::string& prefix = "") {
        // An empty text counts as none given, so an inline.txt from an earlier call then stays as
        // it was.
        if (!inlineScript.empty()) std::ofstream(work.path() / "inline.txt") << inlineScript;
        // The cd makes relative names in scripts and options (WAV files, dumps, replay files) land
        // in the work folder. The prefix follows the XDG_STATE_HOME assignment, so it can be a
        // further assignment or a wrapping command that hands the environment on; it must end with
        // a space. The paths stand in single quotes, so they must not contain one.
        std::string cmd = "cd '" + work.path().string() + "' && XDG_STATE_HOME='" +
                          stateDir.path().string() + "' " + prefix + "'" + SOUNDALIKE_EXE + "' " +
                          args;
        for (auto& e : extra)
            cmd += " " + e;
        // Both names are relative and so lie in the work folder after the cd. Each run truncates
        // them, so the Outcome keeps its own copy of the text and stays valid after later runs.
        cmd += " >out.txt 2>err.txt";
        Outcome r;
        r.status = std::system(cmd.c_str());
        r.out = slurp(work.path() / "out.txt");
        r.err = slurp(work.path() / "err.txt");
        return r;
    }
    // EXPECT is used because ASSERT returns without a value and compiles only in void functions. A
    // missing file therefore records a failure and yields a null value, while text that is not
    // JSON makes parse throw, which also fails the test.
    json dumped(const std::string& file) {
        std::ifstream in(work.path() / file);
        EXPECT_TRUE(in) << file;
        return in ? json::parse(in) : json();
    }
    // Writes 16-bit mono at 44.1 kHz; libsndfile converts the float samples. A failed ASSERT in
    // here ends only this helper, and the test that called it goes on.
    void writeWav(const std::string& name, const std::vector<float>& samples) {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open((work.path() / name).c_str(), SFM_WRITE, &info);
        ASSERT_TRUE(f);
        sf_write_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(f);
    }
    static std::vector<std::string> shown(const json& state) {
        return state["shown"].get<std::vector<std::string>>();
    }
    static bool has(const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
};

} // namespace

TEST_F(EndToEnd, FirstRunShowsTheMainPageWithTheBuiltInEntries) {
    const Outcome r = run("first_run.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const json start = dumped("start.json");
    EXPECT_EQ(start["menuState"], "main");
    EXPECT_EQ(start["currentState"], "Start");
    EXPECT_TRUE(has(shown(start), "mainMenuUI"));
    ASSERT_EQ(start["dictionary"].size(), 2u);
    for (const auto& e : start["dictionary"])
        EXPECT_EQ(e["referenceCount"], 10);
    // The catalogue sizes are lower bounds, so adding built-in categories or sounds does not break
    // the test, whereas the dictionary must have exactly two entries.
    EXPECT_GE(start["catalog"].size(), 4u);
    for (const auto& cat : start["catalog"])
        EXPECT_GE(cat["sounds"].size(), 6u);
    EXPECT_EQ(start["globalMutex"], false);
    const json tiles = dumped("categories.json");
    EXPECT_TRUE(has(shown(tiles), "categoryUI"));
    EXPECT_TRUE(fs::exists(dataDir.path() / "GameSettings"));
    EXPECT_TRUE(fs::exists(dataDir.path() / "Catalog"));
    EXPECT_NE(slurp(stateDir.path() / "soundalike" / "usage-events.log").find("start"),
              std::string::npos);
}

TEST_F(EndToEnd, AnOwnSoundIsBackAfterARestart) {
    writeWav("whistle.wav", sounds::whistleTune());
    const Outcome first = run("own_sound.txt");
    ASSERT_EQ(first.status, 0) << first.err;
    const json saved = dumped("saved.json");
    ASSERT_EQ(saved["catalog"][0]["catName"], "Birds");
    ASSERT_EQ(saved["catalog"][0]["sounds"].size(), 1u);
    EXPECT_EQ(saved["catalog"][0]["sounds"][0]["soundName"], "Whistle");
    EXPECT_EQ(saved["catalog"][0]["sounds"][0]["uniqueID"], 100001);
    const fs::path file = dataDir.path() / "sounds" / "100001.wav";
    ASSERT_TRUE(fs::exists(file));
    // A plain WAV header takes 44 bytes and one second of 16-bit mono at 44.1 kHz takes 2 × 44100
    // = 88200, so the stored file must exceed 88244 bytes. A file with a header but next to no
    // sound fails here.
    EXPECT_GT(fs::file_size(file), 44u + 2 * 44100);

    // This is a new process on the same data folder, so whatever it dumps about the sound must
    // have been read back from disk.
    const Outcome second = run("own_sound_again.txt");
    ASSERT_EQ(second.status, 0) << second.err;
    const json again = dumped("again.json");
    EXPECT_EQ(again["catalog"][0]["catName"], "Birds");
    EXPECT_EQ(again["catalog"][0]["sounds"][0]["uniqueID"], 100001);
    // The entry may stand anywhere in the dictionary, but one and the same entry must have both
    // the ID and the count of 1.
    bool inDictionary = false;
    for (const auto& e : again["dictionary"])
        inDictionary |= e["uniqueID"] == 100001 && e["referenceCount"] == 1;
    EXPECT_TRUE(inDictionary);
    const json page = dumped("page.json");
    bool row = false;
    for (const auto& t : page["texts"])
        row |= t["field"] == "SoundName" && t["text"] == "Whistle";
    EXPECT_TRUE(row);
}

TEST_F(EndToEnd, ADemoGameFromStartUpToTheFinalRankingAndHome) {
    writeWav("cuckoo.wav", sounds::cuckoo());
    writeWav("owl.wav", sounds::owlHoot());
    const Outcome r = run("demo_game.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const json turn = dumped("turn1.json");
    EXPECT_EQ(turn["currentState"], "currentResults");
    // Two plain strings in braces make a JSON array, and arrays compare element by element, so the
    // order of the questions is checked too.
    EXPECT_EQ(turn["quiz"], json({"Cuckoo", "Owl Hoot"}));
    ASSERT_EQ(turn["players"].size(), 2u);
    const json& ann = turn["players"][0];
    const json& bob = turn["players"][1];
    EXPECT_EQ(ann["playerName"], "Ann");
    EXPECT_TRUE(ann["isFinished"].get<bool>());
    // The scores are held to a bound and to each other, not to exact values, so small changes in
    // the scoring leave this test alone.
    EXPECT_GT(ann["curScore"].get<double>(), 50.0);
    EXPECT_LT(bob["curScore"].get<double>(), ann["curScore"].get<double>());

    const json final = dumped("final.json");
    EXPECT_EQ(final["currentState"], "endResults");
    EXPECT_EQ(final["menuState"], "disabled");
    const json home = dumped("home.json");
    EXPECT_EQ(home["menuState"], "main");
    EXPECT_EQ(home["currentState"], "Start");
    EXPECT_TRUE(has(shown(home), "mainMenuUI"));
    // Back on the main page, no lock may still be held and no recording may still be running after
    // the whole game.
    for (const char* flag : {"globalMutex", "globalMutexStart", "globalMutexTransition",
                             "globalMutexPlayer", "globalMutexSound", "isRecording"})
        EXPECT_EQ(home[flag], false) << flag;
    // The usage log: one "time name" line per event, in the order they were sent.
    std::vector<std::string> events;
    std::istringstream log(slurp(stateDir.path() / "soundalike" / "usage-events.log"));
    // Reading with >> splits at white space, so this relies on neither the time nor the name
    // containing a space. The loop ends at the first pair that cannot be read in full.
    for (std::string time, name; log >> time >> name;)
        events.push_back(name);
    // The state folder is new for this test, so the log holds this one run, and comparing the
    // whole list makes an extra, missing or reordered event fail.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "play", "startgame", "startchoose", "Easy",
                                                "results", "results", "finish"}));
}

TEST_F(EndToEnd, SavedSettingsAreBackAfterARestartAndUnsavedOnesAreDropped) {
    // Difficulty 1 is chosen and saved, then 2 is chosen and the page is left without saving. The
    // next start must therefore show the name of entry 1, Medium; the name of entry 2 would mean
    // that the unsaved choice was kept.
    const Outcome saved = runInline("press setMenu settings\nuntil page settings\n"
                                    "select accuracySelector 2\nselect difficultySelector 1\n"
                                    "press confirmSettings\npress saveAccuracySettings\n"
                                    "select difficultySelector 2\npress exitSettings\n");
    ASSERT_EQ(saved.status, 0) << saved.err;
    const Outcome again = runInline("press setMenu settings\nuntil page settings\ndump\n");
    ASSERT_EQ(again.status, 0) << again.err;
    // A dump without a file name goes to standard output. Since parse rejects trailing text, the
    // program may print nothing there besides this one document.
    const json state = json::parse(again.out);
    std::map<std::string, std::string> selectors;
    for (const auto& t : state["texts"])
        if (t["field"] == "accuracySelector" || t["field"] == "difficultySelector")
            selectors[t["field"]] = t["text"];
    // Looking up a selector that was not among the texts inserts an empty string, so a missing
    // control fails the comparison.
    EXPECT_EQ(selectors["accuracySelector"], "Detailed");
    EXPECT_EQ(selectors["difficultySelector"], "Medium");
}

TEST_F(EndToEnd, AScriptThatCannotGoOnStopsWithItsLine) {
    // A pipe that nobody writes would block its reader for ever.
    ASSERT_EQ(mkfifo((work.path() / "fifo.wav").c_str(), 0600), 0);
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 0.1\njump around\n", "line 2"},       {"# comment\n\npress addCat\n", "line 3"},
        {"press setMenu nowhere\n", "line 1"},       {"until page settings 0.5\n", "in vain"},
        {"type noSuchField hello\n", "noSuchField"}, {"press setMenu 9\n", "line 1"},
        {"mic missing.wav\n", "missing.wav"},        {"mic /dev/zero\n", "not a regular file"},
        {"mic fifo.wav\n", "not a regular file"},
    };
    for (const Case& c : cases) {
        const Outcome r = runInline(c.script);
        EXPECT_NE(r.status, 0) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.script << "\n" << r.err;
    }
}

TEST_F(EndToEnd, DumpSceneListsTheControlsWithTheirOperations) {
    const Outcome r =
        runCommand("--headless --dump-scene --data-dir '" + dataDir.path().string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // Each entry is looked up as a substring of the listing, so the rest of a line may change
    // freely.
    for (const char* op :
         {"button setMenu shown", "button addCat", "button StartGame",
          "button saveAndCloseEditablePopUp", "input numQuestions", "selector accuracySelector",
          "toggle toggleChange", "button validateNumOfPlayers", "button TransitionPlayer"})
        EXPECT_NE(r.out.find(op), std::string::npos) << op;
}

TEST_F(EndToEnd, TheSecretNameOpensTheDiagramsOfAPlayersTurn) {
    writeWav("cuckoo.wav", sounds::cuckoo());
    const Outcome r = run("diagrams.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(shown(dumped("diagrams.json")), "fftAnalysisTransitionUI"));
    EXPECT_FALSE(has(shown(dumped("closed.json")), "fftAnalysisTransitionUI"));
    // Without the secret name the rows offer no diagrams at all.
    const Outcome plain =
        runInline("press setMenu playerMenu\nuntil page playerMenu\n"
                  "type countField 1\npress validateNumOfPlayers\n"
                  "type playerName Ann\npress SetNameScreen\n"
                  "until page chooseCat\npress chooseSub \"Household\"\n"
                  "until page GameSetup\npress chooseRandomSounds\n"
                  "type numQuestions 1\npress StartGame\n"
                  "until state PlayerInput\npress playSound\npress record\nwait 1\n"
                  "press record\nwait 1\npress TransitionPlayer\n"
                  "until state currentResults\nwait 2\n"
                  "press showSpectrumData 1\n");
    EXPECT_NE(plain.status, 0);
    EXPECT_NE(plain.err.find("showSpectrumData"), std::string::npos) << plain.err;
}

TEST_F(EndToEnd, PressesDuringASaveLeaveEveryPageWithItsOwnRows) {
    const Outcome r = run("presses_during_a_save.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    const json during = dumped("during.json");
    EXPECT_EQ(during["menuState"], "editCategory") << "the press to leave waited for nothing";
    // The lock being held proves that the dump was taken while the save was still running; without
    // that, the checks below would say nothing about presses during a save.
    EXPECT_EQ(during["globalMutex"], true);
    // The sound names that a page's rows show, in order.
    auto rows = [](const json& state) {
        std::vector<std::string> names;
        for (const auto& t : state["texts"])
            if (t["field"] == "SoundName") names.push_back(t["text"]);
        return names;
    };
    // Collects what the catalogue itself holds for a category, in stored order, as the reference
    // for the rows on the page.
    auto sounds = [](const json& state, const std::string& category) {
        std::vector<std::string> names;
        for (const auto& c : state["catalog"])
            if (c["catName"] == category)
                for (const auto& s : c["sounds"])
                    names.push_back(s["soundName"]);
        return names;
    };
    for (const auto& [file, category] :
         {std::pair{"animals.json", "Animals"}, std::pair{"household.json", "Household"}}) {
        const json page = dumped(file);
        EXPECT_EQ(page["menuState"], "editCategory") << file;
        // Two empty lists would pass the next comparison, so the category must be shown to have
        // sounds first.
        EXPECT_FALSE(sounds(page, category).empty()) << file;
        EXPECT_EQ(rows(page), sounds(page, category)) << file;
        EXPECT_EQ(page["globalMutex"], false) << file;
        EXPECT_EQ(page["globalMutexStart"], false) << file;
    }
    // Each dump holds the whole catalogue, so the page dump of Household also shows that the saved
    // sound ended up in Untitled and nowhere twice in it.
    EXPECT_EQ(sounds(dumped("household.json"), "Untitled"),
              std::vector<std::string>{"Untitled Sound"});
}

TEST_F(EndToEnd, TypedBytesThatAreNotUtf8AreShownStoredAndDumpedAsReplacements) {
    // FF and FE never occur in UTF-8, and C3 opens a two-byte sequence that nothing completes
    // here. Each such byte must become one U+FFFD, written EF BF BD. The literal is split before
    // Ann because a hex escape takes in every hex digit that follows, and A is one.
    const Outcome named = runInline("press setMenu categories\nuntil page categories\n"
                                    "press addCat\npress editPage \"Untitled\"\n"
                                    "until page editCategory\npress enablePopDelayed\nwait 0.6\n"
                                    "type inputReciever \"\xFF\xFE\"\npress saveCatName\n"
                                    "press disablePop\npress exitSub\nwait 1.3\n"
                                    "press exitCat\nuntil page main\n"
                                    "press setMenu playerMenu\nuntil page playerMenu\n"
                                    "type countField 1\npress validateNumOfPlayers\n"
                                    "type playerName \xFF"
                                    "Ann\xC3\ndump\n");
    ASSERT_EQ(named.status, 0) << named.err;
    // The parser throws on strings that are not valid UTF-8, so parsing the output already checks
    // that no raw byte got through.
    const json state = json::parse(named.out);
    bool shownName = false;
    for (const auto& t : state["texts"])
        shownName |= t["field"] == "playerName" && t["text"] == "\xEF\xBF\xBD"
                                                                "Ann\xEF\xBF\xBD";
    EXPECT_TRUE(shownName) << named.out;
    // The renamed category is stored as valid text and comes back after a restart.
    const Outcome again = runInline("dump\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(json::parse(again.out)["catalog"][0]["catName"], "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(EndToEnd, EndlessOrAbsurdWaitsAreErrorsOfTheirLine) {
    // Besides values that are infinite, negative or not a number, both a huge finite wait and one
    // of 3601 must be refused, so finite waits have an upper limit as well. The until lines put
    // the same values in the time limit of a condition.
    for (const char* script : {"wait inf\n", "wait 1e300\n", "wait nan\n", "wait -1\n",
                               "wait 0.1\nuntil state endResults inf\n",
                               "wait 0.1\nuntil page main nan\n", "wait 0.1\nwait 3601\n"}) {
        // `timeout` ends a wait that never would.
        const Outcome r = runCommand("--headless --script inline.txt --data-dir '" +
                                         dataDir.path().string() + "'",
                                     {}, script, "timeout 60 ");
        // Scripts that open with a valid short wait have the bad value on their second line, which
        // shows that the error names the line at fault and not just the first.
        const std::string line =
            std::string(script).starts_with("wait 0.1\n") ? "line 2" : "line 1";
        // When its time runs out, timeout exits with 124, so requiring exactly 1 tells a reported
        // error from a wait that had to be cut off.
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << script;
        EXPECT_NE(r.err.find(line), std::string::npos) << script << r.err;
        EXPECT_NE(r.err.find("seconds"), std::string::npos) << script << r.err;
    }
}

TEST_F(EndToEnd, AScriptThatIsNotASaneFileIsAnError) {
    const fs::path big = work.path() / "big.txt";
    // 5 MiB of # is a single comment line, harmless in content, so the size alone must be the
    // reason to refuse it.
    std::ofstream(big) << std::string(5u << 20, '#');
    const fs::path longLine = work.path() / "long.txt";
    // This file has one line of just over 1 MiB, well below the size of the one above. It must
    // fail for its line and not for the file's size.
    std::ofstream(longLine) << "press " << std::string(1u << 20, 'x') << "\n";
    struct Case {
        std::string path, message;
    } cases[] = {
        {work.path().string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {(work.path() / "none.txt").string(), "cannot read"},
        {big.string(), "larger than"},
        {longLine.string(), "line 1"},
    };
    for (const Case& c : cases) {
        const Outcome r = runCommand("--headless --script '" + c.path + "' --data-dir '" +
                                         dataDir.path().string() + "'",
                                     {}, "", "timeout 60 ");
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << c.path;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.path << "\n" << r.err;
        // A message quotes only the start of a long line.
        EXPECT_LT(r.err.size(), 1000u) << c.path;
    }
}

TEST_F(EndToEnd, TheWalkerStopsAtABrokenInvariantWithAWalkThatReplaysIt) {
    // A file in sounds/ that no stored sound lists breaks an invariant from the first action.
    auto plant = [](const fs::path& dir) {
        fs::create_directories(dir / "sounds");
        std::ofstream(dir / "sounds" / "100077.wav") << "RIFF";
    };
    // A first harmless run sets up the data folder, so the planted file is the one thing out of
    // order when the walk begins.
    ASSERT_EQ(runInline("wait 0.1\n").status, 0);
    plant(dataDir.path());
    const Outcome walk =
        runCommand("--headless --monkey 50 --seed 3 --replay walk.txt --data-dir '" +
                   dataDir.path().string() + "'");
    EXPECT_EQ(WEXITSTATUS(walk.status), 1);
    for (const char* part : {"seed 3", "broke at action 1:", "sounds/100077.wav",
                             "belongs to no stored sound", "The last actions", "walk.txt"})
        EXPECT_NE(walk.err.find(part), std::string::npos) << part << "\n" << walk.err;
    const std::string script = slurp(work.path() / "walk.txt");
    // The walk broke at action 1, so the script that replays it must hold that one action and
    // nothing more.
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 1) << script;

    // The replay gets its own folder, prepared in the same two steps, so it starts from the state
    // the walk started from. runCommand is called directly because runInline is bound to dataDir.
    TempDir fresh;
    ASSERT_EQ(
        runCommand("--headless --script inline.txt --data-dir '" + fresh.path().string() + "'", {},
                   "wait 0.1\n")
            .status,
        0);
    plant(fresh.path());
    const Outcome replay = runCommand("--headless --script walk.txt --seed 3 --check --data-dir '" +
                                      fresh.path().string() + "'");
    EXPECT_EQ(WEXITSTATUS(replay.status), 1);
    EXPECT_NE(replay.err.find("line 1"), std::string::npos) << replay.err;
    EXPECT_NE(replay.err.find("belongs to no stored sound"), std::string::npos) << replay.err;
}

TEST_F(EndToEnd, AWalkIsTheSameForTheSameSeedAndIsAScriptThatRuns) {
    // Every walk starts on an empty data folder of its own, so the seed is all that differs
    // between walks. The script is written to the work folder and outlives that data folder.
    auto walkOf = [&](int seed, const std::string& file) {
        TempDir dir;
        runCommand("--headless --monkey 400 --seed " + std::to_string(seed) + " --replay " + file +
                   " --data-dir '" + dir.path().string() + "'");
        return slurp(work.path() / file);
    };
    const std::string first = walkOf(5, "a.txt");
    // slurp returns an empty string for a missing file, and two empty walks would compare equal
    // below, so the first must be shown to have real content.
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 10);
    EXPECT_EQ(walkOf(5, "b.txt"), first);
    EXPECT_NE(walkOf(6, "c.txt"), first);
    // Every action the walker takes is a line of the script language.
    TempDir dir;
    const Outcome replay =
        runCommand("--headless --script a.txt --seed 5 --data-dir '" + dir.path().string() + "'");
    EXPECT_EQ(replay.status, 0) << replay.err;
}

TEST_F(EndToEnd, AWalkWithoutADataFolderNeverTouchesTheUsersOwn) {
    // The prefix carries an environment assignment here: dataDir plays the part of the user's own
    // folder, and no --data-dir is given. Catalog serves as the sign of use because an ordinary
    // run creates it in its data folder.
    const Outcome r = runCommand("--headless --monkey 3 --seed 1", {}, "",
                                 "SOUNDALIKE_DATA_DIR='" + dataDir.path().string() + "' ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dataDir.path() / "Catalog"));
    EXPECT_FALSE(fs::exists(work.path() / "monkey-seed-1.txt"));
}

// The command line by GNU's rules: --option=VALUE as well as --option VALUE, -- ends the
// options, and output that could not be written is a failure.
TEST_F(EndToEnd, TheCommandLineTakesOptionEqualsValueAndFailsOnALostWrite) {
    const Outcome dump =
        runCommand("--headless --dump-scene --data-dir='" + dataDir.path().string() + "'");
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_TRUE(fs::exists(dataDir.path() / "Catalog")) << "--data-dir=DIR was used";
    EXPECT_NE(dump.out.find("setMenu"), std::string::npos);
    const Outcome script = runCommand("--headless --script=inline.txt --seed=4 --data-dir '" +
                                          dataDir.path().string() + "'",
                                      {}, "press setMenu settings\nuntil page settings\n");
    EXPECT_EQ(script.status, 0) << script.err;
    // After -- the word --headless is no longer an option but an operand, and that must end in
    // status 2, apart from the 1 of a failed run.
    EXPECT_EQ(WEXITSTATUS(runCommand("-- --headless").status), 2);

    const std::string exe = std::string("'") + SOUNDALIKE_EXE + "' ";
    // Every write to /dev/full fails for lack of space. Short output sits in a buffer until it is
    // flushed, so the program passes only if it also notices a failure that comes up at the very
    // end.
    for (const std::string& args :
         {std::string("--help"), std::string("--version"),
          "--headless --dump-scene --data-dir '" + dataDir.path().string() + "'"}) {
        const int status = std::system((exe + args + " >/dev/full 2>/dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 1) << args;
    }
    // The counterpart with a writable target: the same option succeeds, so the failures above come
    // from the lost output and not from the option.
    const int version =
        std::system((exe + "--version >" + (work.path() / "version.txt").string()).c_str());
    EXPECT_EQ(version, 0);
    EXPECT_NE(slurp(work.path() / "version.txt").find("License GPLv3+"), std::string::npos);
}
