/*
 * Tests the soundalike-score command line: its exit status, its exact output and its scores. Most
 * tests call runScoreCommand in this process through run(), with string streams in place of the
 * standard ones; the memory and write-error tests start the built program in a shell, because they
 * need a real process with its own limits and output. The suite writes its common sound files once
 * into a temporary folder, and single tests add their own under other names. Where a score is not
 * fixed in advance, it is compared with the same analysis done by hand or with another call of the
 * command.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/CompareScript.h"
#include "analysis/FFTAudio.h"
#include "audio/WavData.h"
#include "state/Globals.h"
#include "support/WavFiles.h"
#include "tools/ScoreCommand.h"
#include "tools/SoundFile.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// Input is what the command finds on standard input. It is empty by default, so a test that reads
// "-" without giving any sees an empty stream.
Outcome run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = runScoreCommand(args, in, out, err);
    return {status, out.str(), err.str()};
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A rising whistle: a different pitch every quarter second.
std::vector<float> whistle(double startHz, size_t count) {
    std::vector<float> s(count);
    double phase = 0.0;
    for (size_t n = 0; n < count; ++n) {
        // The division is between integers, so the pitch rises by 200 Hz every 11025 samples: from
        // 400 Hz, one second runs through 400, 600, 800 and 1000 Hz. Adding to the phase, rather
        // than computing it from n, keeps the wave continuous where the pitch changes.
        phase += 2.0 * std::numbers::pi * (startHz + 200.0 * (n / 11025)) / 44100.0;
        s[n] = 0.5f * static_cast<float>(std::sin(phase));
    }
    return s;
}

class ScoreCommand : public testing::Test {
  protected:
    // Runs once before the first test. Tests share these files, so none may change them; a test
    // that needs another sound writes it under a new name.
    static void SetUpTestSuite() {
        // The process number keeps test programs that run at the same time out of each other's
        // folder, which TearDownTestSuite removes whole.
        dir = fs::temp_directory_path() / ("soundalike-score-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
        writeSoundFile(dir / "original.wav", whistle(400.0, 44100));
        writeSoundFile(dir / "imitation.wav", whistle(460.0, 40000));
        std::vector<float> stereo;
        // Both channels carry the same samples, so the stereo file holds the same sound as
        // original.wav and must score like it.
        for (float v : whistle(400.0, 44100)) {
            stereo.push_back(v);
            stereo.push_back(v);
        }
        writeSoundFile(dir / "stereo.wav", stereo, 2);
        writeSoundFile(dir / "empty.wav", {});
        // Half a second of silence on each side of the one-second whistle: 22050 + 44100 + 22050 =
        // 88200 samples, of which trimming should keep roughly the middle half.
        std::vector<float> padded(22050, 0.0f);
        const auto loud = whistle(400.0, 44100);
        padded.insert(padded.end(), loud.begin(), loud.end());
        padded.resize(padded.size() + 22050, 0.0f);
        writeSoundFile(dir / "padded.wav", padded);
        // It begins like a WAV file, so a look at the first four bytes alone would accept it.
        std::ofstream(dir / "malformed.wav") << "RIFF but not really a sound";
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    // Seconds of 16-bit mono silence, left sparse so that no disk space is used.
    static fs::path silence(const char* name, int rate, int seconds) {
        const fs::path p = dir / name;
        const int samples = rate * seconds;
        // Two bytes per sample after the header. The header has to state the full length although
        // only the header is written here; resize_file then extends the file with zero bytes,
        // which are silence in 16-bit samples.
        const uint64_t length = wav::kHeaderSize + 2 * uint64_t(samples);
        const std::vector<uint8_t> header = wav::header(1, rate, samples, length);
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        fs::resize_file(p, length);
        return p;
    }
    // One second of 440 Hz whatever the rate, since there are as many samples as the rate says.
    // The file is named after the rate, so a second call with the same rate just writes the same
    // file again.
    static std::string tone(int rate) {
        const std::string name = "tone" + std::to_string(rate) + ".wav";
        std::vector<float> s(static_cast<size_t>(rate));
        for (size_t n = 0; n < s.size(); ++n)
            s[n] = 0.5f * static_cast<float>(
                              std::sin(2.0 * std::numbers::pi * 440.0 * double(n) / double(rate)));
        writeSoundFile(dir / name, s, 1, rate);
        return file(name.c_str());
    }
    static std::string file(const char* name) { return (dir / name).string(); }

    static inline fs::path dir;
};

} // namespace

TEST_F(ScoreCommand, BadArgumentsPrintUsageAndExitTwo) {
    const std::string o = file("original.wav"), i = file("imitation.wav");
    // Besides missing files and unknown options, these cover values that are wrong, absent or
    // given to an option that takes none. In the fourth case the first --accuracy is followed by a
    // file name and the last one by nothing.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {o},
        {"--accuracy", "fine", o, i},
        {"--accuracy", o, i, "--no-trim", "--accuracy"},
        {"--difficulty=extreme", o, i},
        {o, i, "--difficulty"},
        {"--json=yes", o, i},
        {"--loud", o, i},
    };
    for (const auto& args : cases) {
        const Outcome r = run(args);
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Usage: soundalike-score"), std::string::npos);
    }
}

TEST_F(ScoreCommand, UnreadableFilesAreNamedOnOneLineAndExitOne) {
    const std::string o = file("original.wav");
    // A file that does not exist, one that is no sound, and a folder. The bad name stands first in
    // one case and second in the others, so both positions are covered.
    const std::vector<std::vector<std::string>> cases = {
        {file("missing.wav"), o},
        {o, file("malformed.wav")},
        {o, dir.string()},
    };
    for (const auto& args : cases) {
        const Outcome r = run(args);
        // Each case pairs the good original with one bad path, so whichever argument is not the
        // original is the name the message must contain.
        const std::string& bad = args[0] == o ? args[1] : args[0];
        SCOPED_TRACE(bad);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(bad), std::string::npos);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
}

TEST_F(ScoreCommand, APipeIsRefusedWithoutWaitingForAWriter) {
    const fs::path pipe = dir / "pipe.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // Should the command wait on the pipe after all, a writer comes and the test fails instead
    // of hanging.
    std::atomic<bool> ended{false};
    // Gives the command ten seconds, 1000 waits of 10 ms, before it steps in.
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!ended) {
            // Without a reader this open fails at once instead of blocking, hence the loop. Once a
            // reader waits, opening and closing the pipe gives it an end of file and lets it go
            // on.
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const Outcome r = run({pipe.string(), file("original.wav")});
    // Must come before join(): the thread leaves its loops only when it sees this flag.
    ended = true;
    watchdog.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "soundalike-score: cannot read " + pipe.string() + ": it is not a regular file\n");
}

TEST_F(ScoreCommand, HelpAndVersion) {
    Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the usage line.
    EXPECT_EQ(r.out.rfind("Usage: soundalike-score [OPTION]... ORIGINAL IMITATION...\n", 0), 0u);
    EXPECT_NE(r.out.find("--no-trim"), std::string::npos);
    r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(std::string("soundalike-score ") + SOUNDALIKE_VERSION + "\n", 0), 0u);
    EXPECT_NE(r.out.find("License GPLv3+"), std::string::npos);
}

TEST_F(ScoreCommand, PrintsTheScoreTheGameWouldGive) {
    const std::string o = file("original.wav"), i = file("imitation.wav");
    // A sound against itself gives 99.999, the figure the other tests use for a perfect match.
    EXPECT_EQ(run({o, o}).out, "99.999\n");
    EXPECT_EQ(run({"--no-trim", file("stereo.wav"), o}).out, "99.999\n");
    EXPECT_EQ(run({file("empty.wav"), o}).out, "0.000\n"); // nothing to imitate
    // Silence is nothing to imitate either, trimmed away or not, as in a round.
    const std::string quiet = silence("quiet.wav", 44100, 1).string(), t = tone(44100);
    EXPECT_EQ(run({quiet, t}).out, "0.000\n");
    EXPECT_EQ(run({"--no-trim", quiet, t}).out, "0.000\n");

    // The same computation done by hand: original with its loudness list, then the mimic.
    SoundData a, b;
    std::string error;
    ASSERT_TRUE(readSoundFile(o, a, error) && readSoundFile(i, b, error));
    // The analysis takes its accuracy and difficulty from Globals and not from arguments, so they
    // are set before the first spectrum is computed and stay until the comparison is done.
    Globals::accuracy = Globals::Accuracy::Detailed;
    Globals::difficulty = Globals::Difficulty::Hard;
    auto amps = std::make_shared<std::vector<Amplitudes>>();
    // The original's pass, with true, also fills the loudness list; the imitation's pass needs
    // none. The list is sorted before CompareScript receives it. Neither sound is trimmed here,
    // which is no difference to the command because the whistles have no silence at their ends.
    const Spectrogram sa =
        FFTAudio().GetFullSpectrumThreadedTask(a.samples, 1, a.frames, 1.0f, true, *amps);
    sortLoudestFirst(*amps);
    const Spectrogram sb =
        FFTAudio().GetFullSpectrumThreadedTask(b.samples, 1, b.frames, 1.0f, false);
    // One record for each frame of the original, which compareSounds fills in.
    std::vector<MatchedData> records(sa.frames());
    const float expected = CompareScript(amps).compareSounds(sa, sb, records);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f\n", static_cast<double>(expected));
    // Set to other values before the command runs, so that an equal score shows the command
    // applied its own options and did not inherit the ones used above.
    Globals::accuracy = Globals::Accuracy::Standard;
    Globals::difficulty = Globals::Difficulty::Easy;

    const Outcome r = run({"--accuracy", "detailed", "--difficulty=hard", o, i});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, text);
    // The score has to lie between the extremes; two zeros or two perfect scores would agree even
    // if the settings had no effect.
    EXPECT_GT(expected, 0.0f);
    EXPECT_LT(expected, 99.0f);
}

TEST_F(ScoreCommand, JsonCarriesTheSettingsTheUnitsAndEveryFrameInSeconds) {
    const Outcome r =
        run({"--json", "--accuracy=basic", file("original.wav"), file("imitation.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(r.out);
    EXPECT_EQ(doc["format_version"], 1);
    EXPECT_EQ(doc["original"], file("original.wav"));
    EXPECT_EQ(doc["imitation"], file("imitation.wav"));
    // Only the accuracy was given, so the other two values are the defaults.
    EXPECT_EQ(doc["settings"],
              nlohmann::json({{"accuracy", "basic"}, {"difficulty", "easy"}, {"trim", true}}));
    EXPECT_EQ(doc["sample_rate"], 44100);
    EXPECT_EQ(doc["hop"], 512);
    EXPECT_EQ(doc["window"], 1024);
    EXPECT_DOUBLE_EQ(doc["frame_seconds"].get<double>(), 512.0 / 44100);
    // Integer division drops the unfinished hop: 43076 / 512 gives 84 frames for the original, and
    // 38976 / 512 gives 76 for the imitation.
    EXPECT_EQ(doc["original_frames"], (44100 - 1024) / 512);
    EXPECT_EQ(doc["imitation_frames"], (40000 - 1024) / 512);
    EXPECT_DOUBLE_EQ(doc["shift_seconds"].get<double>(), doc["shift"].get<int>() * 512.0 / 44100);
    EXPECT_TRUE(doc["score"].is_number());
    ASSERT_EQ(doc["matched_data"].size(), doc["original_frames"].get<size_t>());
    int paired = 0;
    for (size_t k = 0; k < doc["matched_data"].size(); ++k) {
        const auto& m = doc["matched_data"][k];
        // Every record names its own frame, paired or not.
        EXPECT_EQ(m["original_frame"], k);
        // A frame's time is its index times the hop: frame 10 starts at 5120 / 44100, about 0.116
        // s.
        EXPECT_DOUBLE_EQ(m["original_time"].get<double>(), k * 512.0 / 44100);
        if (m["paired"].get<bool>()) {
            ++paired;
            // Rounds count from 1, which leaves 0 free to mark a frame that found no partner; such
            // a frame has null instead of an imitation frame and time.
            EXPECT_GE(m["round"].get<int>(), 1);
            EXPECT_DOUBLE_EQ(m["imitation_time"].get<double>(),
                             m["imitation_frame"].get<int>() * 512.0 / 44100);
            EXPECT_TRUE(m["distance"].is_number());
        } else {
            EXPECT_EQ(m["round"], 0);
            EXPECT_TRUE(m["imitation_frame"].is_null() && m["imitation_time"].is_null());
        }
        // Only the presence of these keys is checked, for paired and unpaired frames alike.
        for (const char* key : {"loudness", "penalty", "counted"})
            EXPECT_TRUE(m.contains(key)) << key;
    }
    // Close to half of the 84 frames at least, so the checks on paired records above cannot pass
    // by never being reached.
    EXPECT_GT(paired, 40);
    EXPECT_EQ(doc["matched_data"][0]["counted"], false); // cut at the start
}

// Several imitations against one original: one line each, in the order given, each the line
// a call of its own gives; "-" is standard input, and after "--" a name is a file.
TEST_F(ScoreCommand, ScoresSeveralImitationsInOrderAndReadsStandardInput) {
    const std::string o = file("original.wav"), i = file("imitation.wav");
    const std::string alone = run({o, i}).out;
    ASSERT_EQ(run({o, o}).out, "99.999\n");
    // The first pair is repeated after a perfect match, which shows that one comparison leaves
    // nothing behind that changes the next.
    EXPECT_EQ(run({o, i, o, i}).out, alone + "99.999\n" + alone);
    const std::string bytes = slurp(i);
    EXPECT_EQ(run({o, "-"}, bytes).out, alone);
    EXPECT_EQ(run({"-", o}, slurp(o)).out, "99.999\n") << "the original from standard input";
    // A stream can be read to its end only once, so both names must share the bytes of a single
    // read; otherwise the second sound would be empty.
    EXPECT_EQ(run({"-", "-"}, bytes).out, "99.999\n") << "read once, used twice";
    const Outcome json = run({"--json", o, "-", i}, bytes);
    // With --json each imitation gives one document on a line of its own, so the output is parsed
    // line by line and not as a whole.
    std::istringstream lines(json.out);
    std::string first, second;
    ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second));
    EXPECT_EQ(nlohmann::json::parse(first)["imitation"], "-");
    EXPECT_EQ(nlohmann::json::parse(second)["imitation"], i);

    const fs::path dashed = dir / "--json";
    fs::copy_file(i, dashed, fs::copy_options::overwrite_existing);
    const std::string cwd = fs::current_path().string();
    // The name must be passed bare to look like an option; with its folder in front it would not
    // begin with dashes. The working folder belongs to the whole process, so it is put back
    // afterwards for the other tests.
    fs::current_path(dir);
    EXPECT_EQ(run({"--", o, "--json"}).out, alone);
    fs::current_path(cwd);

    // The first imitation that cannot be read stops the run after the lines before it.
    const Outcome broken = run({o, i, file("malformed.wav"), o});
    EXPECT_EQ(broken.status, 1);
    // The last imitation is readable, yet it gets no line because it comes after the one that
    // failed.
    EXPECT_EQ(broken.out, alone);
    EXPECT_NE(broken.err.find(file("malformed.wav")), std::string::npos);
    EXPECT_EQ(run({o, "-"}, "").status, 1) << "empty standard input";
    EXPECT_EQ(run({o, "-"}, "not a sound").status, 1);
}

TEST_F(ScoreCommand, TrimsTheSilenceAroundBothSoundsAsTheGameDoes) {
    SoundData padded;
    std::string error;
    ASSERT_TRUE(readSoundFile(file("padded.wav"), padded, error));
    const auto kept = wav::trimSamples(padded.samples, wav::kSilenceThreshold, 44100);
    // Makes sure trimming took off enough to show in the frame counts: the untrimmed sound has 170
    // frames, while fewer than 58200 samples give at most 111.
    ASSERT_LT(kept.size(), padded.samples.size() - 30000);

    for (const auto& [trim, length] :
         {std::pair{true, kept.size()}, std::pair{false, padded.samples.size()}}) {
        std::vector<std::string> args = {"--json", "--accuracy", "basic"};
        if (!trim) args.push_back("--no-trim");
        // The same file stands on both sides, so equal frame counts show that the original and the
        // imitation are both trimmed, or both left alone.
        args.insert(args.end(), {file("padded.wav"), file("padded.wav")});
        const Outcome r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto doc = nlohmann::json::parse(r.out);
        EXPECT_EQ(doc["original_frames"], (length - 1024) / 512) << trim;
        EXPECT_EQ(doc["imitation_frames"], (length - 1024) / 512) << trim;
    }
}

TEST_F(ScoreCommand, SoundsOfOtherRatesScoreAsTheSameSoundAt44100) {
    const std::string reference = tone(44100);
    for (const int rate : {8000, 22050, 48000, 96000}) {
        const std::string other = tone(rate);
        for (const char* accuracy : {"basic", "standard", "detailed"}) {
            SCOPED_TRACE(std::to_string(rate) + " " + accuracy);
            // Each pair is scored both ways round, so the converted sound serves once as the
            // original and once as the imitation.
            for (const auto& [o, i] : {std::pair{other, reference}, std::pair{reference, other}}) {
                const Outcome r = run({"--accuracy", accuracy, o, i});
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_GT(std::stod(r.out), 97.5); // all 99 or more but one at 98.05
            }
        }
    }
}

TEST_F(ScoreCommand, AnOriginalWithInfiniteSamplesStillMatchesItself) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> s = whistle(400.0, 44100);
    s[1000] = inf;
    s[2000] = -inf;
    s[3000] = std::numeric_limits<float>::quiet_NaN();
    // Float samples are needed because 16-bit ones cannot hold an infinity or a NaN.
    writeSoundFile(dir / "infinite.wav", s, 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    const std::string f = file("infinite.wav");
    EXPECT_EQ(run({f, f}).out, "99.999\n");
    EXPECT_EQ(run({"--no-trim", f, f}).out, "99.999\n");
}

TEST_F(ScoreCommand, SoundsTooLongToReadOrToCompareAreRefusedOnOneLine) {
    // At 8000 Hz this has far fewer samples than the 299 s file below, so it is the duration that
    // gets it refused and not the amount of data.
    const std::string tooLong = silence("long.wav", 8000, 301).string();
    const std::string nearly = silence("nearly-five-minutes.wav", 44100, 299).string();
    const std::string o = file("original.wav");
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{tooLong, o},
         "cannot read " + tooLong +
             ": the sound lasts 301.0 s, longer than the 300.0 s a sound may last"},
        // 51 503 frames each: refused before either is analysed.
        {{"--no-trim", nearly, nearly},
         "cannot score " + nearly + " against " + nearly + ": the sounds are too long to compare"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "soundalike-score: " + c.message + "\n");
    }
}

TEST_F(ScoreCommand, RunningOutOfMemoryIsOneLineAndExitOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
    // Nearly five minutes of sound need 53 MB once decoded.
    const fs::path p = silence("nearly-five-minutes-oom.wav", 44100, 299);
    // The program itself, in an address space of 40 MB: enough to start, not to read.
    const fs::path err = dir / "oom-stderr.txt";
    // The limit is in units of 1024 bytes and holds for the shell and what it starts, leaving this
    // test program alone. With exec the program takes the shell's place, so the status below is
    // its own. The quotes keep paths with spaces whole.
    const std::string command = "ulimit -v 40000; exec '" + std::string(SOUNDALIKE_SCORE_BINARY) +
                                "' '" + p.string() + "' '" + file("original.wav") + "' 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    // A program killed by a signal has no exit status, so a crash for lack of memory fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "soundalike-score: not enough memory to score " + p.string() + " against " +
                        file("original.wav") + "\n");
}

// A result that never reached its reader is a failure: the program says so on stderr.
TEST_F(ScoreCommand, AFailedWriteToStandardOutputExitsOne) {
    const std::string bin = std::string("'") + SOUNDALIKE_SCORE_BINARY + "' ";
    const std::string pair = "'" + file("original.wav") + "' '" + file("imitation.wav") + "'";
    // Scores, help and version are all output a reader may depend on, so each has to report the
    // loss.
    for (const std::string& args : {pair, std::string("--help"), std::string("--version")}) {
        const fs::path err = dir / "full-stderr.txt";
        // On /dev/full every write fails as if the disk were full. The output may be buffered, so
        // the error may show only when it is flushed.
        const int status =
            std::system((bin + args + " >/dev/full 2>'" + err.string() + "'").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 1) << args;
        EXPECT_EQ(slurp(err).rfind("soundalike-score: write error", 0), 0u) << args;
        // The same call with an output that accepts everything must succeed, which ties the
        // failure above to the write and not to the arguments.
        EXPECT_EQ(std::system((bin + args + " >/dev/null").c_str()), 0) << args;
    }
}
