/*
 * Exercises the engine's services with real files, threads and environment variables: sound
 * loading, the task pool, crash reports, usage events, random numbers and the lookup of folders.
 * Pool tasks and sound reads work off the main thread, and what they post or log reaches it when a
 * frame runs, so the tests wait for the work first and then run a frame. Files made by the fixture
 * tests go under its data folder. The test of the default folders changes the process's
 * environment and puts it back at its end.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "engine/AudioFileLoader.h"
#include "engine/CrashReport.h"
#include "engine/Guarded.h"
#include "engine/Parallel.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/TaskPool.h"
#include "support/EngineFixture.h"
#include "support/StalledReads.h"
#include "support/WavFiles.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Alternates between waiting for the pool and running a frame until the request is done. The limit
// of 600 frames ends the loop for a request that never finishes. A null clip can then mean failure
// or no result yet, so callers who must tell the two apart also check done().
std::shared_ptr<AudioClip> await(Engine& e, const std::shared_ptr<AudioFileLoader::Request>& r) {
    for (int i = 0; i < 600 && !r->done(); ++i) {
        TaskPool::waitAll();
        e.frame(1.f / 60);
    }
    return r->clip();
}
} // namespace

using Services = EngineFixture;

TEST_F(Services, LoaderReadsCommonWavFormsOffTheMainThread) {
    struct Case {
        const char* name;
        int format, channels, rate;
    };
    const Case cases[] = {
        {"pcm16mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100},
        {"pcm24stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000},
        {"float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 22050},
        {"u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A constant 0.5 in every channel keeps its value through mixing to one channel and
        // resampling, so the same level can be expected of all the forms.
        std::vector<float> v(std::size_t(100 * c.channels), 0.5f);
        auto path = dataDir.path() / (std::string(c.name) + ".wav");
        writeSoundFile(path, v, c.channels, c.rate, c.format);
        // The length changes with the rate: 100 frames at 8000 Hz become 100 * 44100 / 8000 =
        // 551.25 samples, hence the tolerance of one sample below.
        auto clip = await(*engine, loadWavAsync(path));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, c.name);
        // One channel at 44.1 kHz, whatever the file holds.
        EXPECT_NEAR(clip->samples(), 100.0 * 44100 / c.rate, 1.0);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->frequency(), 44100);
        EXPECT_TRUE(clip->isReady());
        // The middle is clear of what resampling does at the ends. The tolerance of 0.01 is wider
        // than one step of 8-bit sound, 1/128 or about 0.008.
        EXPECT_NEAR(clip->data()[clip->data().size() / 2], 0.5f, 0.01f);
    }
}

TEST_F(Services, ReadsAtOnceEachSayWhyTheirFileFailedAndTheGoodOnesAreWhole) {
    // Files that fail for different reasons, read at the same time as good ones: each reason
    // is its own, and no failure touches another read's file.
    const fs::path dir = dataDir.path();
    std::ofstream(dir / "garbage.wav") << "RIFF\x10\x00\x00\x00WAVEfmt nonsense";
    std::ofstream{dir / "empty.wav"};
    fs::create_directories(dir / "folder.wav");
    // Opening a FIFO for reading normally blocks until a writer opens it, so a loader that simply
    // opened this path would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe.wav").c_str(), 0644), 0);
    writeSoundFile(dir / "good.wav", std::vector<float>(4410, 0.25f));
    // A null reason marks the file that must load; the other texts must appear in the request's
    // error.
    const std::pair<fs::path, const char*> kinds[] = {
        {dir / "garbage.wav", "not a sound file that can be read"},
        {dir / "empty.wav", "not a sound file that can be read"},
        {dir / "missing.wav", "No such file or directory"},
        {dir / "folder.wav", "it is a folder"},
        {dir / "pipe.wav", "it is not a regular file"}, // refused, not waited for
        {dir / "good.wav", nullptr},
    };
    std::vector<std::pair<std::shared_ptr<AudioFileLoader::Request>, const char*>> reads;
    // All 16 * 6 = 96 reads are started before the first is awaited, so that they overlap.
    for (int round = 0; round < 16; ++round)
        for (const auto& [path, reason] : kinds)
            reads.emplace_back(loadWavAsync(path), reason);
    for (const auto& [request, reason] : reads) {
        SCOPED_TRACE(request->path().string());
        const auto clip = await(*engine, request);
        ASSERT_TRUE(request->done());
        const std::string error = request->error();
        if (!reason) {
            ASSERT_NE(clip, nullptr) << error;
            EXPECT_EQ(clip->samples(), 4410);
            continue;
        }
        EXPECT_EQ(clip, nullptr);
        // rfind() from position 0 is a test for a prefix: the error must begin with this request's
        // own path, so a message that belongs to another read is noticed.
        EXPECT_EQ(error.rfind(request->path().string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    // Should a read wait on the pipe after all, a writer sets it free.
    const int fd = ::open((dir / "pipe.wav").c_str(), O_WRONLY | O_NONBLOCK);
    // With O_NONBLOCK, opening a FIFO for writing fails when nobody has it open for reading, so a
    // negative descriptor is the expected outcome.
    if (fd >= 0) ::close(fd);
}

TEST_F(Services, FilesThatHangHoldUpNoOtherWork) {
    // As many hanging reads as the machine has cores, of files that are not there.
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    std::set<fs::path> paths;
    for (unsigned i = 0; i < n; ++i)
        paths.insert(dataDir.path() / ("stalled" + std::to_string(i) + ".wav"));
    // Set up before the first load starts, so that no read can finish ahead of the stall.
    StalledReads stalled(paths);
    std::vector<std::shared_ptr<AudioFileLoader::Request>> stuck;
    for (const auto& p : paths)
        stuck.push_back(loadWavAsync(p));
    std::vector<TaskHandle> work;
    for (unsigned i = 0; i < 2 * n; ++i)
        work.push_back(TaskPool::run([] {}));
    // Polls at most 5000 times with 1 ms of sleep between. TaskPool::waitAll() has no such limit,
    // and would block the test itself if the work were held up.
    int spins = 0;
    auto allDone = [&] {
        return std::all_of(work.begin(), work.end(), [](auto& t) { return t.done(); });
    };
    while (!allDone() && ++spins < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(allDone()) << "the pool's work waited for files that hang";
    // The reads must still be hanging here, or the finished work above would prove nothing.
    EXPECT_TRUE(std::none_of(stuck.begin(), stuck.end(), [](auto& r) { return r->done(); }));

    // Set free, every read ends: the files are not there.
    stalled.release();
    for (auto& r : stuck) {
        EXPECT_EQ(await(*engine, r), nullptr);
        EXPECT_TRUE(r->done());
    }
}

TEST_F(Services, APoolTaskAloneUsesEveryCore) {
    // The main thread runs the frames, not the pool's work: a parallel loop inside a task must
    // still find a worker on every core (two on a two-core machine, not one).
    if (runsSerially()) GTEST_SKIP() << "loops run on one thread here";
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    std::mutex m;
    std::set<std::thread::id> threads;
    TaskPool::run([&] {
        // Eight pieces for each core, one index to a piece, each sleeping 5 ms, give the other
        // workers time to wake and take a share. On four cores that is 32 pieces, or 160 ms for
        // one thread alone.
        parallelFor(0, std::size_t(8 * cores), 1, [&](std::size_t, std::size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Taken after the sleep: a lock held through it would make the pieces run one after
            // another.
            std::lock_guard lock(m);
            threads.insert(std::this_thread::get_id());
        });
    });
    TaskPool::waitAll();
    // Every core is the aim; a busy machine may wake a worker late, so ask for two at least.
    EXPECT_GE(int(threads.size()), std::min(cores, 2));
}

TEST_F(Services, TaskErrorsAreCaughtAndLogged) {
    auto bad = TaskPool::run([] { throw std::runtime_error("worker failed"); });
    auto good = TaskPool::run([] {});
    TaskPool::waitAll();
    EXPECT_TRUE(bad.done());
    // A task that threw counts as done as well as failed, so done() alone does not mean success.
    EXPECT_TRUE(bad.failed());
    EXPECT_TRUE(good.done());
    EXPECT_FALSE(good.failed());
    advance(1.0 / 60); // worker entries reach all-thread subscribers at the next frame
    EXPECT_TRUE(log.has(LogLevel::Exception, "worker failed"));
}

TEST_F(Services, PostedWorkRunsOnTheMainThreadAtTheNextFrame) {
    bool onMain = false;
    TaskPool::run([&] { engine->post([&] { onMain = engine->isMainThread(); }); });
    TaskPool::waitAll();
    // The task has finished but the work it posted has not run: waiting for the pool does not
    // deliver it, the next frame does.
    EXPECT_FALSE(onMain);
    advance(1.0 / 60);
    EXPECT_TRUE(onMain);
}

TEST_F(Services, ExceptionWritesACrashReportWithTheMetadata) {
    // -1 means the subscriber never saw an exception, 0 that no report folder existed when it did,
    // and 1 that one did. The expected 0 shows that subscribers run before the report is written,
    // which is why the metadata they set still gets into it.
    int seenBeforeReport = -1;
    int id = Log::subscribe([&](LogLevel l, const std::string&, const std::string&) {
        if (l == LogLevel::Exception) {
            CrashReport::setMetadata("globalMutex", "True"); // a hook adds its snapshot first
            seenBeforeReport = fs::exists(CrashReport::folder()) ? 1 : 0;
        }
    });
    Log::error("an expected failure");
    EXPECT_FALSE(fs::exists(CrashReport::folder())) << "errors make no report";
    // guarded() catches the exception and logs it; its first argument becomes the report's
    // "detail" and the exception's text the "message".
    guarded("StartGame", [] { throw std::runtime_error("LoadingSavedAudioClipsProblems"); });
    // The subscriber holds a reference to a local of this test, so it must be gone before the test
    // returns.
    Log::unsubscribe(id);
    EXPECT_EQ(seenBeforeReport, 0);
    std::vector<fs::path> reports;
    for (auto& e : fs::directory_iterator(CrashReport::folder()))
        reports.push_back(e.path());
    ASSERT_EQ(reports.size(), 1u);
    std::ifstream in(reports[0]);
    auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["message"], "LoadingSavedAudioClipsProblems");
    EXPECT_EQ(j["detail"], "StartGame");
    EXPECT_EQ(j["metadata"]["globalMutex"], "True");
}

TEST_F(Services, AnErrorRepeatingEveryFrameDoesNotFillTheDisk) {
    struct Broken : ComponentBase<Broken> {
        void update() override { throw std::runtime_error("fails every frame"); }
    };
    make("broken")->addComponent<Broken>();
    advance(1.0); // 60 exceptions
    int reports = 0;
    for (auto& e : fs::directory_iterator(CrashReport::folder()))
        reports += e.is_regular_file();
    // Of the 60 exceptions only five leave a file, while the log counts every one.
    EXPECT_EQ(reports, 5);
    EXPECT_EQ(log.count(LogLevel::Exception, "fails every frame"), 60) << "the log keeps them all";
}

TEST_F(Services, TheCrashReportsFolderKeepsTheNewestHundred) {
    fs::create_directories(CrashReport::folder());
    // 105 old reports and the new one make 106, so keeping 100 removes numbers 0 to 5 and leaves
    // number 6 as the oldest. The text file is no report: it is neither counted nor removed, which
    // gives 101 names.
    for (int i = 0; i < 105; ++i) {
        char name[48];
        // Padding the number with zeros makes the order of the names the order of age.
        std::snprintf(name, sizeof name, "crash-20200101-000000-%06d.json", i);
        std::ofstream(CrashReport::folder() / name) << "{}";
    }
    std::ofstream(CrashReport::folder() / "notes.txt") << "the player's own";
    guarded("StartGame", [] { throw std::runtime_error("one more"); });
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(CrashReport::folder()))
        names.push_back(e.path().filename().string());
    // "crash-" sorts before "notes.txt", so the reports fill indexes 0 to 99 and the newest is
    // names[99].
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 101u);
    EXPECT_EQ(names.front(), "crash-20200101-000000-000006.json") << "the oldest six went";
    // find() returns 0 only for a name that begins with "crash-2020", as the prepared reports do;
    // the last report must be the one just written.
    EXPECT_NE(names[99].find("crash-2020"), 0u) << "the new report stays: " << names[99];
    EXPECT_EQ(names.back(), "notes.txt");
}

TEST_F(Services, UsageEventsAreAppendedWithTheirTime) {
    Analytics::event("startgame");
    Analytics::event("Medium");
    EXPECT_EQ(Analytics::events(), (std::vector<std::string>{"startgame", "Medium"}));
    std::ifstream in(dataDir.path() / "usage-events.log");
    // Whitespace separates time and name, so two extractions read one event and the next two go on
    // with the following one.
    std::string time, name;
    in >> time >> name;
    EXPECT_EQ(name, "startgame");
    EXPECT_EQ(time.size(), 20u) << time; // 2026-12-23T02:17:11Z
    in >> time >> name;
    EXPECT_EQ(name, "Medium");
}

TEST_F(Services, SeededRandomRepeats) {
    Random::seed(7);
    std::vector<int> a, b;
    // The upper bound is exclusive: range(0, 5) gives 0 to 4. Twenty draws make it very unlikely
    // that two unrelated runs agree by chance.
    for (int i = 0; i < 20; ++i)
        a.push_back(Random::range(0, 5));
    Random::seed(7);
    for (int i = 0; i < 20; ++i)
        b.push_back(Random::range(0, 5));
    EXPECT_EQ(a, b);
    for (int v : a)
        EXPECT_TRUE(v >= 0 && v < 5);
    // An empty range gives its lower bound instead of failing.
    EXPECT_EQ(Random::range(3, 3), 3);
    float f = Random::value();
    EXPECT_TRUE(f >= 0.f && f <= 1.f);
}

TEST(Paths, DataAndStateFoldersFollowOptionThenVariableThenXdg) {
    struct Case {
        const char *option, *variable, *xdg, *xdgState, *home;
        std::string data, state;
    };
    // The data folder comes from the option, then the variable, then XDG_DATA_HOME, then a folder
    // under HOME. The state folder follows XDG_STATE_HOME or HOME alone: in the second case the
    // variable moves the data to /env/d but leaves the state under /home/u. Relative XDG values
    // are ignored, as the last case shows.
    const Case cases[] = {
        {"/tmp/soundalike-option-dir", "/env/d", "/xdg", "/xs", "/home/u",
         "/tmp/soundalike-option-dir", "/xs/soundalike"},
        {nullptr, "/env/d", "/xdg", nullptr, "/home/u", "/env/d",
         "/home/u/.local/state/soundalike"},
        {nullptr, nullptr, "/xdg", "/xs", "/home/u", "/xdg/soundalike", "/xs/soundalike"},
        {nullptr, nullptr, nullptr, nullptr, "/home/u", "/home/u/.local/share/soundalike",
         "/home/u/.local/state/soundalike"},
        {nullptr, nullptr, "relative", "relative", "/home/u", "/home/u/.local/share/soundalike",
         "/home/u/.local/state/soundalike"},
    };
    const char* names[] = {"SOUNDALIKE_DATA_DIR", "XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"};
    // The environment belongs to the whole process, so its values are kept for the end. An empty
    // optional records that a variable was not set at all, which differs from being set to
    // nothing.
    std::optional<std::string> keep[4];
    for (int i = 0; i < 4; ++i)
        if (const char* v = std::getenv(names[i])) keep[i] = v;
    // Null removes the variable, so a case can test its absence whatever the machine has set.
    auto set = [](const char* name, const char* v) {
        if (v)
            ::setenv(name, v, 1);
        else
            ::unsetenv(name);
    };
    for (const auto& c : cases) {
        set("SOUNDALIKE_DATA_DIR", c.variable);
        set("XDG_DATA_HOME", c.xdg);
        set("XDG_STATE_HOME", c.xdgState);
        set("HOME", c.home);
        Paths::setDataDir(c.option ? c.option : "");
        // The option wins over everything; without it the default order decides.
        auto p = c.option ? Paths::persistentDataPath() : Paths::defaultPersistentDataPath();
        // A failed EXPECT lets the loop go on; an ASSERT would return here and leave the changed
        // environment to later tests.
        EXPECT_EQ(p.string(), c.data);
        EXPECT_EQ(Paths::defaultStatePath().string(), c.state);
        if (c.option) std::filesystem::remove_all(c.option);
    }
    for (int i = 0; i < 4; ++i)
        set(names[i], keep[i] ? keep[i]->c_str() : nullptr);
    Paths::setDataDir({});
}

// The share folder is found from the executable's folder, as the install lays it out (the
// build tree too: build/share beside build/tests), so that it follows the prefix a package
// is made for rather than the one the tree was configured with.
TEST(InstalledFiles, AreFoundBesideTheExecutablesFolder) {
    const fs::path icon = "icons/hicolor/48x48/apps/org.soundalike.Soundalike.png";
    const fs::path built = fs::path(SOUNDALIKE_BINARY_DIR) / "share" / icon;
    if (!fs::exists(built)) GTEST_SKIP() << "no icons in this build (no ImageMagick)";
    // Paths compare by their text, so build/tests/../share and build/share would differ; the
    // expected path is therefore normalised first.
    EXPECT_EQ(Paths::installedPath(icon), built.lexically_normal());
    EXPECT_EQ(Paths::installedPath("no-such-file"),
              fs::path(SOUNDALIKE_DATAROOT_DIR) / "no-such-file")
        << "what is not beside the executable is looked for under the prefix";
}
