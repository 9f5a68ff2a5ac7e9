/*
 * Scores one or more imitations against an original sound and writes a line for each, as a plain
 * number or as JSON. The arguments are parsed first, then the chosen accuracy and difficulty go
 * into Globals, which has to happen before any sound is measured or analysed. The original is read
 * and trimmed once, and its spectrum is taken for the first imitation and kept for the rest. Each
 * imitation is then read, trimmed, checked for size, analysed and compared. The first failure ends
 * the run, with the lines already printed left standing.
 */
#include "tools/ScoreCommand.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <tuple>
#include <vector>

#include "analysis/CompareScript.h"
#include "analysis/FFTAudio.h"
#include "engine/AudioFileDecoder.h"
#include "engine/ProgramOutput.h"
#include "state/Globals.h"
#include "tools/PrepareSamples.h"
#include "tools/SoundFile.h"

namespace {

// Goes to err after bad arguments, and to out ahead of the help text.
constexpr const char* kUsage = "Usage: soundalike-score [OPTION]... ORIGINAL IMITATION...\n";

// The hops, limits, defaults and exit statuses named here are set by code elsewhere, so a change
// there needs one here too.
constexpr const char* kHelp =
    "Score imitations of a sound the way the Soundalike game does, from 0 to 99.999: one\n"
    "line for each IMITATION, in the order given, each scored against ORIGINAL.\n"
    "\n"
    "  --accuracy=LEVEL    frame hop of the analysis: basic (512 samples), standard\n"
    "                      (256, the default) or detailed (128)\n"
    "  --difficulty=LEVEL  strictness of the matching: easy (the default), medium or hard\n"
    "  --no-trim           score the sounds exactly as they are, without cutting the quiet\n"
    "                      start and end as the game does\n"
    "  --json              print each result as one JSON object on one line: the score, the\n"
    "                      settings, the sample rate and hop, the frame counts, the alignment\n"
    "                      and the outcome of every frame of the original (see the README)\n"
    "  -h, --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "ORIGINAL and IMITATION are sound files in any format libsndfile reads, of at most\n"
    "5 minutes; like the game's sounds they are mixed down to one channel as they are read\n"
    "and converted to 44.1 kHz. A file named - is read whole from standard input (once, if\n"
    "named twice); -- ends the options.\n"
    "\n"
    "Exit status: 0 when every imitation was scored, 1 when a sound could not be read or\n"
    "scored (the lines of the imitations before it are printed), 2 for bad arguments.\n";

// Matrices beyond this many frame pairs (2 GiB of distances) are refused, not attempted.
constexpr double kMaxFramePairs = 268435456.0;
// Standard input is held whole in memory before it is decoded.
constexpr std::size_t kMaxStdinBytes = std::size_t(1) << 30;
// The layout of --json; raised when a key changes its meaning or goes away.
constexpr int kJsonFormatVersion = 1;

// A name's position is its enum value: parse casts the index to the Globals type, and resultJson
// uses the enum value to find the name again. Reordering either side alone would select the wrong
// setting.
constexpr const char* kAccuracies[] = {"basic", "standard", "detailed"};
constexpr const char* kDifficulties[] = {"easy", "medium", "hard"};

struct Options {
    Globals::Accuracy accuracy = Globals::Accuracy::Standard;
    Globals::Difficulty difficulty = Globals::Difficulty::Easy;
    bool trim = true;
    bool json = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> files; // the original, then the imitations
};

// Returns the options, or nothing after writing the reason to err.
std::optional<Options> parse(std::span<const std::string> args, std::ostream& err) {
    Options o;
    // These texts repeat the defaults of Options, because the loop after parsing sets both enums
    // from them even when no option was given.
    std::string accuracy = "standard", difficulty = "easy";
    bool noTrim = false;
    CLI::App app{"", "soundalike-score"};
    // Called without a name, this removes the built-in help flag, which would throw from parse.
    // Help is then an ordinary flag that the caller handles.
    app.set_help_flag();
    // The last of a repeated option counts; a flag takes no value (--json=yes is refused).
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // Defaults are copied into an option when it is added, so both of these settings have to come
    // before the first add_option.
    app.option_defaults()->disable_flag_override();
    app.add_option("--accuracy", accuracy)
        ->check(CLI::IsMember({kAccuracies[0], kAccuracies[1], kAccuracies[2]}));
    app.add_option("--difficulty", difficulty)
        ->check(CLI::IsMember({kDifficulties[0], kDifficulties[1], kDifficulties[2]}));
    app.add_flag("--no-trim", noTrim);
    app.add_flag("--json", o.json);
    app.add_flag("-h,--help", o.help);
    app.add_flag("--version", o.version);
    // Without leading dashes the name is positional, so this gathers the file names, a lone -
    // among them.
    app.add_option("files", o.files);
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        // The message gets its own line end below, so one that is already there is dropped to
        // avoid a blank line.
        if (!what.empty() && what.back() == '\n') what.pop_back();
        err << "soundalike-score: " << what << "\n";
        return std::nullopt;
    }
    o.trim = !noTrim;
    for (int i = 0; i < 3; ++i) {
        if (accuracy == kAccuracies[i]) o.accuracy = static_cast<Globals::Accuracy>(i);
        if (difficulty == kDifficulties[i]) o.difficulty = static_cast<Globals::Difficulty>(i);
    }
    // Help and version need no files. For everything else this guarantees files[0] and files[1],
    // which the scoring relies on.
    if (!o.help && !o.version && o.files.size() < 2) {
        err << "soundalike-score: expected ORIGINAL and at least one IMITATION, got "
            << o.files.size() << " file" << (o.files.size() == 1 ? "" : "s") << "\n";
        return std::nullopt;
    }
    return o;
}

// Values that are not numbers cannot go into JSON; they show as null.
nlohmann::json number(double v) {
    return std::isfinite(v) ? nlohmann::json(v) : nullptr;
}

// The outcome of original frame `frame`, with its times in seconds.
nlohmann::json recordJson(const MatchedData& m, std::size_t frame, double frameSeconds) {
    // A round above 0 marks a frame that found a partner. Otherwise the partner's index, time and
    // distance are written as null, so that a leftover index 0 is not taken for the imitation's
    // first frame.
    const bool paired = m.scoreRound > 0;
    return {{"original_frame", frame},
            {"original_time", static_cast<double>(frame) * frameSeconds},
            {"paired", paired},
            {"imitation_frame", paired ? nlohmann::json(m.mimicIndex) : nullptr},
            {"imitation_time",
             paired ? nlohmann::json(static_cast<double>(m.mimicIndex) * frameSeconds) : nullptr},
            {"round", m.scoreRound},
            {"distance", paired ? number(m.scoreVal) : nullptr},
            {"loudness", number(m.normAmp)},
            {"penalty", number(m.scorePenalty)},
            {"counted", m.matched}};
}

// Frames the extraction yields for a sound of this many samples at the current accuracy.
int64_t expectedFrames(size_t samples) {
    // Reads the global accuracy, so it is valid only once runScoreCommand has set it.
    const auto accuracy = static_cast<size_t>(Globals::accuracy);
    // The length is made signed before the window is taken off, so a sound shorter than the window
    // goes negative and ends as 0 frames instead of wrapping round. With a hop of 256, a sound
    // 1000 samples longer than the window gives 3 frames.
    const int64_t frames =
        (static_cast<int64_t>(samples) - Globals::spectrumSampleSizes[accuracy]) /
        Globals::hopDistances[accuracy];
    return std::max<int64_t>(frames, 0);
}

// Reads a sound from its file, or from standard input for "-" (read once, kept for a second
// "-").
class SoundReader {
  public:
    explicit SoundReader(std::istream& in) : in_(in) {}

    bool read(const std::string& name, SoundData& sound, std::string& error) {
        if (name != "-") return readSoundFile(name, sound, error);
        // An empty input also counts as read, since the optional then holds an empty string.
        if (!stdin_) {
            std::string bytes;
            char block[65536];
            // The last, short block makes read fail but still leaves a count, so the second test
            // keeps it: 70000 bytes arrive as 65536 and then 4464. The next attempt counts 0 and
            // ends the loop.
            while (in_.read(block, sizeof block) || in_.gcount() > 0) {
                bytes.append(block, static_cast<std::size_t>(in_.gcount()));
                if (bytes.size() > kMaxStdinBytes) {
                    error = "standard input holds more than 1 GiB; name the file instead";
                    return false;
                }
            }
            // Reaching the end also stops the loop; only bad() tells a real read error from it.
            if (in_.bad()) {
                error = "standard input cannot be read";
                return false;
            }
            // Set only after a complete read, so a refused or broken input is never decoded.
            stdin_ = std::move(bytes);
        }
        return readSoundBytes(*stdin_, sound, error);
    }

  private:
    // The stream is borrowed and has to outlive the reader.
    std::istream& in_;
    std::optional<std::string> stdin_;
};

// Holds what the imitations of one run share. readOriginal has to succeed before score is called,
// and options, out and err are references that have to outlive the scorer.
struct Scorer {
    const Options& options;
    std::ostream& out;
    std::ostream& err;
    SoundReader reader;
    SoundData orig;
    int64_t origFrames = 0;
    std::optional<Spectrogram> original; // analysed for the first imitation that needs it

    // Writes the start of the message and returns err, so that the caller adds the reason and the
    // line end.
    std::ostream& cannotScore(const std::string& imitation) {
        return err << "soundalike-score: cannot score " << options.files[0] << " against "
                   << imitation << ": ";
    }

    bool readOriginal() {
        std::string error;
        if (!reader.read(options.files[0], orig, error)) {
            err << "soundalike-score: cannot read " << options.files[0] << ": " << error << "\n";
            return false;
        }
        // Trimming changes the number of samples, so it comes before the frames are counted.
        prepareSamples(orig, options.trim);
        origFrames = expectedFrames(orig.samples.size());
        return true;
    }

    // Prints the imitation's line; false after saying why it could not be scored.
    bool score(const std::string& name) {
        SoundData mimic;
        std::string error;
        if (!reader.read(name, mimic, error)) {
            err << "soundalike-score: cannot read " << name << ": " << error << "\n";
            return false;
        }
        prepareSamples(mimic, options.trim);
        // Refused before any spectrum is taken: the frame counts follow from the lengths.
        const int64_t mimicFrames = expectedFrames(mimic.samples.size());
        // The limit equals 16384 * 16384 pairs, and exactly that many still pass. At a hop of 256
        // and 44.1 kHz, 16384 frames last about 95 seconds.
        if (static_cast<double>(origFrames) * static_cast<double>(mimicFrames) > kMaxFramePairs) {
            cannotScore(name) << "the sounds are too long to compare\n";
            return false;
        }
        try {
            if (!original) {
                // As the round does: the original's loudness list, loudest first.
                auto amps = std::make_shared<std::vector<Amplitudes>>();
                // With true, the call also fills the loudness list. The imitation is analysed with
                // false and has none.
                original = FFTAudio().GetFullSpectrumThreadedTask(
                    orig.samples, orig.channels, orig.frames, orig.lengthSeconds(), true, *amps);
                sortLoudestFirst(*amps);
                Globals::originalAmpList = amps;
            }
            const Spectrogram imitation = FFTAudio().GetFullSpectrumThreadedTask(
                mimic.samples, mimic.channels, mimic.frames, mimic.lengthSeconds(), false);
            // The extraction keeps what it had when it fails (out of memory, say); a score of
            // part of a sound would be a wrong answer, not a result.
            for (const auto& [file, got, expected] :
                 {std::tuple{options.files[0], original->frames(), origFrames},
                  std::tuple{name, imitation.frames(), mimicFrames}})
                if (static_cast<int64_t>(got) != expected) {
                    cannotScore(name) << "the analysis of " << file << " stopped after " << got
                                      << " of " << expected << " frames\n";
                    return false;
                }
            CompareScript script;
            // One record for each frame of the original, so the index of a record is its frame
            // number.
            std::vector<MatchedData> records(original->frames());
            const float score = script.compareSounds(*original, imitation, records);
            // dump throws on a file name that is not valid UTF-8. That happens before anything is
            // printed, and the handler below reports it as a failed imitation.
            if (options.json)
                out << resultJson(name, score, script.shift, imitation.frames(), records).dump()
                    << "\n";
            else {
                char text[32];
                std::snprintf(text, sizeof text, "%.3f", static_cast<double>(score));
                out << text << "\n";
            }
            // Each result is pushed out at once, so it is visible while a long next imitation is
            // still being analysed.
            out.flush();
            return true;
        } catch (const std::bad_alloc&) {
            // bad_alloc is itself a std::exception, so its handler has to stand before the general
            // one to be reached.
            throw; // said once, at the top
        } catch (const std::exception& e) {
            cannotScore(name) << e.what() << "\n";
            return false;
        }
    }

    // Needs the original already analysed, as it reads its frame count. The score is rounded to
    // the three decimals of the plain output, so 87.65432 shows as 87.654 in both.
    nlohmann::json resultJson(const std::string& name, float score, int shift,
                              std::size_t imitationFrames,
                              const std::vector<MatchedData>& records) const {
        const auto accuracy = static_cast<std::size_t>(options.accuracy);
        const int hop = Globals::hopDistances[accuracy];
        // The time from one frame to the next: 256 / 44100 is about 0.0058 s, so a shift of 10
        // frames is about 0.058 s.
        const double frameSeconds = static_cast<double>(hop) / engine::kDecodedSampleRate;
        nlohmann::json doc = {
            {"format_version", kJsonFormatVersion},
            {"original", options.files[0]},
            {"imitation", name},
            {"score", std::round(static_cast<double>(score) * 1000.0) / 1000.0},
            {"settings",
             {{"accuracy", kAccuracies[accuracy]},
              {"difficulty", kDifficulties[static_cast<std::size_t>(options.difficulty)]},
              {"trim", options.trim}}},
            {"sample_rate", engine::kDecodedSampleRate},
            {"hop", hop},
            {"window", Globals::spectrumSampleSizes[accuracy]},
            {"frame_seconds", frameSeconds},
            {"original_frames", original->frames()},
            {"imitation_frames", imitationFrames},
            {"shift", shift},
            {"shift_seconds", shift * frameSeconds},
            {"matched_data", nlohmann::json::array()}};
        // The list starts as an explicit array, so an original with no frames still prints []
        // here.
        for (std::size_t i = 0; i < records.size(); ++i)
            doc["matched_data"].push_back(recordJson(records[i], i, frameSeconds));
        return doc;
    }
};

} // namespace

// Returns the exit status: 0 when all imitations were scored or a text was asked for, 1 for a
// failure while reading or scoring, 2 for bad arguments.
int runScoreCommand(std::span<const std::string> args, std::istream& in, std::ostream& out,
                    std::ostream& err) {
    const std::optional<Options> options = parse(args, err);
    if (!options) {
        err << kUsage << "Try 'soundalike-score --help' for more information.\n";
        return 2;
    }
    // Tested before the version, so help wins when both are given.
    if (options->help) {
        out << kUsage << kHelp;
        return 0;
    }
    if (options->version) {
        out << engine::versionText("soundalike-score");
        return 0;
    }

    Globals::accuracy = options->accuracy;
    Globals::difficulty = options->difficulty;
    // The values follow the order in which Scorer declares its fields.
    Scorer scorer{*options, out, err, SoundReader(in), {}, 0, std::nullopt};
    // Declared outside the try block so that the handler can name the imitation being worked on.
    // If memory runs out while the original is read, it names the first one.
    std::size_t current = 1;
    try {
        if (!scorer.readOriginal()) return 1;
        for (; current < options->files.size(); ++current)
            if (!scorer.score(options->files[current])) return 1;
        return 0;
    } catch (const std::bad_alloc&) {
        err << "soundalike-score: not enough memory to score " << options->files[0] << " against "
            << options->files[std::min(current, options->files.size() - 1)] << "\n";
        return 1;
    }
}
