#include "tools/ScoreCommand.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <tuple>
#include <vector>

#include "analysis/CompareScript.h"
#include "analysis/FFTAudio.h"
#include "state/Globals.h"
#include "tools/PrepareSamples.h"
#include "tools/SoundFile.h"

namespace {

constexpr const char* kUsage =
    "usage: soundalike-score [--accuracy basic|standard|detailed] [--difficulty easy|medium|hard]\n"
    "                        [--no-trim] [--json] ORIGINAL IMITATION\n";

constexpr const char* kHelp =
    "Scores an imitation of a sound the way the game does, from 0 to 99.999.\n"
    "\n"
    "  --accuracy LEVEL    frame hop of the analysis: basic, standard (default) or detailed\n"
    "  --difficulty LEVEL  strictness of the matching: easy (default), medium or hard\n"
    "  --no-trim           score the files exactly as they are, without trimming silence\n"
    "  --json              print the score with the frame counts, the alignment shift and\n"
    "                      the outcome of every original frame as one JSON object\n"
    "  --help              show this help\n"
    "  --version           show the version\n"
    "\n"
    "ORIGINAL and IMITATION are sound files in any format libsndfile reads, of at most\n"
    "5 minutes; like the game's sounds they are mixed down to one channel as they are read\n"
    "and converted to 44.1 kHz.\n"
    "Exit status: 0 scored, 1 a file could not be read or scored, 2 bad arguments.\n";

// Matrices beyond this many frame pairs (2 GiB of distances) are refused, not attempted.
constexpr double kMaxFramePairs = 268435456.0;

struct Options {
    Globals::Accuracy accuracy = Globals::Accuracy::Standard;
    Globals::Difficulty difficulty = Globals::Difficulty::Easy;
    bool trim = true;
    bool json = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

// Sets level to the value named v, or says why not.
template <class E>
bool parseLevel(const std::string& v, const char* const (&names)[3], const char* what, E& level,
                std::ostream& err) {
    for (int i = 0; i < 3; ++i)
        if (v == names[i]) {
            level = static_cast<E>(i);
            return true;
        }
    err << "soundalike-score: unknown " << what << " '" << v << "'\n";
    return false;
}

// Returns the options, or nothing after writing the reason to err.
std::optional<Options> parse(std::span<const std::string> args, std::ostream& err) {
    static const char* const accuracies[] = {"basic", "standard", "detailed"};
    static const char* const difficulties[] = {"easy", "medium", "hard"};
    Options o;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        if (optionsEnded || a.empty() || a[0] != '-' || a == "-") {
            o.files.push_back(a);
            continue;
        }
        std::optional<std::string> value;
        if (const auto eq = a.find('='); eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
        }
        const bool takesValue = a == "--accuracy" || a == "--difficulty";
        if (value && !takesValue) {
            err << "soundalike-score: " << a << " takes no value\n";
            return std::nullopt;
        }
        if (takesValue && !value) {
            if (i + 1 == args.size()) {
                err << "soundalike-score: " << a << " needs a value\n";
                return std::nullopt;
            }
            value = args[++i];
        }
        if (a == "--") {
            optionsEnded = true;
        } else if (a == "--accuracy") {
            if (!parseLevel(*value, accuracies, "accuracy", o.accuracy, err)) return std::nullopt;
        } else if (a == "--difficulty") {
            if (!parseLevel(*value, difficulties, "difficulty", o.difficulty, err))
                return std::nullopt;
        } else if (a == "--no-trim") {
            o.trim = false;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            err << "soundalike-score: unknown option " << a << "\n";
            return std::nullopt;
        }
    }
    if (!o.help && !o.version && o.files.size() != 2) {
        err << "soundalike-score: expected ORIGINAL and IMITATION, got " << o.files.size()
            << " file" << (o.files.size() == 1 ? "" : "s") << "\n";
        return std::nullopt;
    }
    return o;
}

// Values that are not numbers cannot go into JSON; they show as null.
nlohmann::json number(double v) {
    return std::isfinite(v) ? nlohmann::json(v) : nullptr;
}

nlohmann::json recordJson(const MatchedData& m) {
    return {{"origIndex", m.origIndex},
            {"mimicIndex", m.mimicIndex},
            {"scoreVal", number(m.scoreVal)},
            {"scoreRound", m.scoreRound},
            {"scorePenalty", number(m.scorePenalty)},
            {"normAmp", number(m.normAmp)},
            {"matched", m.matched}};
}

// Frames the extraction yields for a sound of this many samples at the current accuracy.
int64_t expectedFrames(size_t samples) {
    const auto accuracy = static_cast<size_t>(Globals::accuracy);
    const int64_t frames =
        (static_cast<int64_t>(samples) - Globals::spectrumSampleSizes[accuracy]) /
        Globals::hopDistances[accuracy];
    return std::max<int64_t>(frames, 0);
}

int scoreFiles(const Options& options, std::ostream& out, std::ostream& err) {
    const auto cannotScore = [&]() -> std::ostream& {
        return err << "soundalike-score: cannot score " << options.files[0] << " against "
                   << options.files[1] << ": ";
    };
    Globals::accuracy = options.accuracy;
    Globals::difficulty = options.difficulty;

    SoundData sounds[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        if (!readSoundFile(options.files[i], sounds[i], error)) {
            err << "soundalike-score: cannot read " << options.files[i] << ": " << error << "\n";
            return 1;
        }
        prepareSamples(sounds[i], options.trim);
    }
    const SoundData& orig = sounds[0];
    const SoundData& mimic = sounds[1];

    // Refused before any spectrum is taken: the frame counts follow from the lengths.
    const int64_t origFrames = expectedFrames(orig.samples.size());
    const int64_t mimicFrames = expectedFrames(mimic.samples.size());
    if (static_cast<double>(origFrames) * static_cast<double>(mimicFrames) > kMaxFramePairs) {
        cannotScore() << "the sounds are too long to compare\n";
        return 1;
    }

    try {
        // As the round does: the original's loudness list, loudest first, then the mimic.
        auto amps = std::make_shared<std::vector<Amplitudes>>();
        const Spectrogram original = FFTAudio().GetFullSpectrumThreadedTask(
            orig.samples, orig.channels, orig.frames, orig.lengthSeconds(), true, *amps);
        sortLoudestFirst(*amps);
        Globals::originalAmpList = amps;
        const Spectrogram imitation = FFTAudio().GetFullSpectrumThreadedTask(
            mimic.samples, mimic.channels, mimic.frames, mimic.lengthSeconds(), false);
        // The extraction keeps what it had when it fails (out of memory, say); a score of
        // part of a sound would be a wrong answer, not a result.
        for (const auto& [name, got, expected] :
             {std::tuple{options.files[0], original.frames(), origFrames},
              std::tuple{options.files[1], imitation.frames(), mimicFrames}})
            if (static_cast<int64_t>(got) != expected) {
                cannotScore() << "the analysis of " << name << " stopped after " << got << " of "
                              << expected << " frames\n";
                return 1;
            }

        CompareScript script;
        std::vector<MatchedData> records(original.frames());
        const float score = script.compareSounds(original, imitation, records);

        if (options.json) {
            nlohmann::json doc = {
                {"score", std::round(static_cast<double>(score) * 1000.0) / 1000.0},
                {"original_frames", original.frames()},
                {"imitation_frames", imitation.frames()},
                {"shift", script.shift},
                {"matched_data", nlohmann::json::array()}};
            for (const MatchedData& m : records)
                doc["matched_data"].push_back(recordJson(m));
            out << doc.dump() << "\n";
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", static_cast<double>(score));
            out << text << "\n";
        }
        return 0;
    } catch (const std::bad_alloc&) {
        throw; // said once, at the top
    } catch (const std::exception& e) {
        cannotScore() << e.what() << "\n";
        return 1;
    }
}

} // namespace

int runScoreCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    const std::optional<Options> options = parse(args, err);
    if (!options) {
        err << kUsage;
        return 2;
    }
    if (options->help) {
        out << kUsage << "\n" << kHelp;
        return 0;
    }
    if (options->version) {
        out << "soundalike-score " << SOUNDALIKE_VERSION << "\n";
        return 0;
    }

    try {
        return scoreFiles(*options, out, err);
    } catch (const std::bad_alloc&) {
        err << "soundalike-score: not enough memory to score " << options->files[0] << " against "
            << options->files[1] << "\n";
        return 1;
    }
}
