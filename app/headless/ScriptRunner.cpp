/*
 * Plays a text script against the engine, one line after another. Each line is cut into words, the
 * first of which chooses the action; actions on controls look up their target, use it and run one
 * frame, so the next line meets the result. Waiting actions run frames of fixed length until a
 * game time or a condition is reached, while feeding the microphone and dumping the state run
 * none. Failures travel as ScriptError, gain the line number and text on the way out, and end the
 * script.
 */
#include "app/headless/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <thread>

#include "app/headless/GeneratedTake.h"
#include "app/headless/SceneQuery.h"
#include "engine/AudioFileLoader.h"
#include "engine/Engine.h"
#include "engine/Microphone.h"
#include "engine/TaskPool.h"
#include "engine/Ui.h"
#include "state/Globals.h"

namespace headless {

std::string excerpt(const std::string& text) {
    if (text.size() <= kMaxQuotedChars) return text;
    // Cut on a character boundary so the excerpt stays readable.
    std::size_t cut = kMaxQuotedChars;
    // UTF-8 continuation bytes have the form 10xxxxxx. Stepping back until text[cut] is not one
    // drops a character that straddles the limit as a whole: if the cut falls on the second byte
    // of a two-byte letter, it moves to the first and the letter is left out.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + "...";
}

namespace {

// Game time per frame, independent of real time, so a wait of one second takes about 60 frames
// however fast the machine is.
constexpr double kFrame = 1.0 / 60.0;
// The limit in game seconds for an until line that names none.
constexpr double kDefaultUntil = 30.0;
// The longest wait a script may ask for: an hour of game time.
constexpr double kMaxWait = 3600.0;
// A generated microphone take lasts at most this long.
constexpr double kMaxTake = 30.0;
constexpr int kMicRate = 44100;
// A WAV file fed to the microphone: the capture takes at most seconds of it.
constexpr std::uintmax_t kMaxTakeFileBytes = 64u << 20;

// The whole text has to be a number, so 1.5s is refused. from_chars also accepts inf and nan,
// which is why callers test for a finite value.
std::optional<double> toNumber(const std::string& s) {
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// A number of seconds a wait may take: finite, not negative, at most kMaxWait.
double toSeconds(const std::string& s) {
    auto v = toNumber(s);
    // NaN compares false with everything and would slip past both range checks, so it is caught
    // here. Zero is allowed.
    if (!v || !std::isfinite(*v) || *v < 0)
        throw ScriptError("\"" + excerpt(s) + "\" is not a number of seconds");
    if (*v > kMaxWait)
        throw ScriptError("\"" + excerpt(s) + "\" seconds is longer than a script may wait (" +
                          std::to_string(static_cast<int>(kMaxWait)) + " s)");
    return *v;
}

// A negative number is returned as it is; checking the range is left to the caller.
std::optional<int> toIndex(const std::string& s) {
    int v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// The text after the first `words` words of a line, trimmed, without surrounding quotes.
std::string restOfLine(const std::string& line, int words) {
    size_t i = 0;
    // Words end at white space here, even inside quotes, so the skipped words must not contain
    // any.
    for (int w = 0; w < words; ++w) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
    }
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
        ++i;
    std::string rest = line.substr(i);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.pop_back();
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // White space is trimmed before this step, so spaces inside the quotes are kept.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        rest = rest.substr(1, rest.size() - 2);
    return rest;
}

} // namespace

// Quotes group text only at the start of a word, and there are no escapes. Two quotes in a row
// give an empty quoted word, while a quote in the middle of a plain word is an ordinary character.
std::vector<Word> splitLine(const std::string& line) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        Word w;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) throw ScriptError("a quoted text has no closing quote");
            w.text = line.substr(i + 1, end - i - 1);
            w.quoted = true;
            // Scanning goes on right behind the closing quote, so text that touches it becomes a
            // word of its own.
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
                ++end;
            w.text = line.substr(i, end - i);
            i = end;
        }
        words.push_back(std::move(w));
    }
    return words;
}

// The script's folder is kept as the second place to look for a relative microphone file.
ScriptRunner::ScriptRunner(engine::Engine& engine, std::ostream& out,
                           std::filesystem::path scriptDir)
    : engine_(engine), out_(out), dir_(std::move(scriptDir)) {}

void ScriptRunner::run(std::istream& script) {
    std::string line;
    int n = 0;
    while (std::getline(script, line)) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // script.
        ++n;
        // '#' starts a comment, outside quoted text.
        bool inQuote = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') inQuote = !inQuote;
            if (line[i] == '#' && !inQuote) {
                // The line is shortened in place, so both the runner and the callback see it
                // without its comment. After an unclosed quote the '#' stays, and splitting the
                // line then reports the missing quote.
                line.resize(i);
                break;
            }
        }
        runLine(line, n);
        // Called after blank lines as well, but not after a line that failed, since the exception
        // has already left the loop.
        if (afterLine) afterLine(line, n);
    }
}

void ScriptRunner::runLine(const std::string& line, int lineNo) {
    std::vector<Word> w;
    try {
        w = splitLine(line);
    } catch (const ScriptError& e) {
        // The line and the message are shortened separately, because the message may itself quote
        // script text of any length.
        throw ScriptError("line " + std::to_string(lineNo) + " (" + excerpt(line) +
                          "): " + excerpt(e.what()));
    }
    if (w.empty()) return;
    const std::string& action = w[0].text;
    try {
        if (action == "press")
            press(w);
        else if (action == "type")
            type(w, line);
        else if (action == "toggle")
            toggle(w);
        else if (action == "select")
            select(w);
        else if (action == "mic")
            mic(w);
        else if (action == "wait")
            wait(w);
        else if (action == "until")
            until(w);
        else if (action == "dump")
            dump(w);
        else
            throw ScriptError("unknown action \"" + action + "\"");
    } catch (const ScriptError& e) {
        throw ScriptError("line " + std::to_string(lineNo) + " (" + excerpt(line) +
                          "): " + excerpt(e.what()));
    }
}

void ScriptRunner::step() {
    // Worker tasks run on real time: the game clock waits for them as a real device would.
    for (int i = 0; i < 2000 && engine::TaskPool::running() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    engine_.frame(static_cast<float>(kFrame));
}

void ScriptRunner::advance(double seconds) {
    const double end = engine_.timeExact() + seconds;
    // The small tolerance keeps a rounding error in the summed frame times from costing an extra
    // frame: after three frames of 1/60 s a wait of 0.05 s is over even if the clock reads a hair
    // less. Other waits round up to whole frames.
    while (engine_.timeExact() + 1e-9 < end)
        step();
}

std::filesystem::path ScriptRunner::resolve(const std::string& file) const {
    std::filesystem::path p(file);
    // A relative file found from the current directory wins over one in the script's folder. The
    // result may still not exist, so the caller has to check it.
    if (p.is_relative() && !std::filesystem::exists(p)) p = dir_ / p;
    return p;
}

void ScriptRunner::press(const std::vector<Word>& w) {
    if (w.size() < 2) throw ScriptError("press needs an operation");
    // Null means that the line did not say which one, and the first shown candidate is pressed.
    const Word* which = w.size() > 2 ? &w[2] : nullptr;
    engine::Button* b = pickButton(engine_.scene(), w[1].text, which);
    if (!engine::ui::press(*b))
        throw ScriptError("the control \"" + w[1].text + "\" is not usable");
    step();
}

void ScriptRunner::type(const std::vector<Word>& w, const std::string& line) {
    if (w.size() < 2) throw ScriptError("type needs a field name");
    engine::InputField* f = pickInput(engine_.scene(), w[1].text);
    // Everything after the field name is entered, so an unquoted Ann Lee arrives as one text, and
    // a line that ends after the field enters an empty one.
    if (!engine::ui::enterText(*f, restOfLine(line, 2)))
        throw ScriptError("the input \"" + w[1].text + "\" is not usable");
    step();
}

void ScriptRunner::toggle(const std::vector<Word>& w) {
    if (w.size() < 3) throw ScriptError("toggle needs an operation and which one");
    engine::Toggle* t = pickToggle(engine_.scene(), w[1].text, w[2]);
    // A script can only flip a toggle, not set it, so the outcome depends on its state before this
    // line.
    if (!engine::ui::setToggle(*t, !t->isOn))
        throw ScriptError("the toggle \"" + w[1].text + "\" is not usable");
    step();
}

void ScriptRunner::select(const std::vector<Word>& w) {
    if (w.size() < 3) throw ScriptError("select needs a selector and an index");
    auto index = toIndex(w[2].text);
    if (!index) throw ScriptError("\"" + w[2].text + "\" is not an index");
    engine::HorizontalSelector* s = engine::ui::findSelector(engine_.scene(), w[1].text);
    if (!s) throw ScriptError("no shown selector \"" + w[1].text + "\"");
    // Indexes count from 0: three items allow 0 to 2, and a selector without items refuses every
    // index.
    if (*index < 0 || *index >= static_cast<int>(s->items.size()))
        throw ScriptError("index " + w[2].text + " is outside the selector");
    if (!engine::ui::selectIndex(*s, *index))
        throw ScriptError("the selector \"" + w[1].text + "\" is not usable");
    step();
}

void ScriptRunner::mic(const std::vector<Word>& w) {
    if (w.size() < 2)
        throw ScriptError("mic needs a WAV file, \"tone HZ SECONDS\" or \"noise SECONDS\"");
    // These two words are tested before any file lookup, so a file named tone has to be given with
    // a path, such as ./tone.
    if (w[1].text == "tone" || w[1].text == "noise") return micGenerated(w);
    std::string error;
    auto path = resolve(w[1].text);
    // A pipe or a device would never end (or never open): only regular files are takes.
    std::error_code ec;
    // With an error code the call returns false instead of throwing, so a missing file is refused
    // here too.
    if (!std::filesystem::is_regular_file(path, ec))
        throw ScriptError(path.string() + " is not a regular file");
    // If the size cannot be read, file_size returns the largest possible value, which also exceeds
    // the limit.
    if (std::filesystem::file_size(path, ec) > kMaxTakeFileBytes)
        throw ScriptError(path.string() + " is larger than " +
                          std::to_string(kMaxTakeFileBytes >> 20) + " MiB");
    auto clip = engine::AudioFileLoader::loadWav(path, &error);
    if (!clip) throw ScriptError("cannot read " + path.string() + ": " + error);
    // Mixed down to one channel, as the microphone delivers.
    const auto& data = clip->data();
    const int ch = clip->channels();
    std::vector<float> mono(static_cast<size_t>(clip->samples()));
    // The channels are interleaved, so sample i of channel c sits at i * ch + c. Averaging instead
    // of adding keeps the level in range: 0.2 and 0.6 become 0.4.
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < ch; ++c)
            sum += data[i * static_cast<size_t>(ch) + static_cast<size_t>(c)];
        mono[i] = sum / static_cast<float>(ch);
    }
    feedMicrophone(mono);
}

void ScriptRunner::micGenerated(const std::vector<Word>& w) {
    const bool tone = w[1].text == "tone";
    // The count must match exactly: four words for a tone, three for noise. The duration is last
    // in both forms, which lets one check below serve both.
    if (w.size() != (tone ? 4u : 3u))
        throw ScriptError(tone ? "mic tone needs HZ and SECONDS" : "mic noise needs SECONDS");
    auto seconds = toNumber(w.back().text);
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0 || *seconds > kMaxTake)
        throw ScriptError("a take lasts more than 0 and at most " +
                          std::to_string(static_cast<int>(kMaxTake)) + " seconds");
    if (!tone) return feedMicrophone(noiseTake(*seconds, kMicRate));
    auto hz = toNumber(w[2].text);
    // Both ends of the range are allowed, and the finite test again keeps NaN out.
    if (!hz || !std::isfinite(*hz) || *hz < 20 || *hz > 20000)
        throw ScriptError("a tone lies between 20 and 20000 Hz");
    feedMicrophone(toneTake(*hz, *seconds, kMicRate));
}

// Each take gets a new source that replaces the one set before. It is filled before it is
// installed, so the microphone does not meet an empty source. No frame runs here; the samples wait
// for later lines.
void ScriptRunner::feedMicrophone(const std::vector<float>& samples) {
    auto source = std::make_shared<engine::ScriptedMicrophone>();
    source->feed(samples);
    engine::Microphone::setSource(source);
}

void ScriptRunner::wait(const std::vector<Word>& w) {
    if (w.size() < 2) throw ScriptError("wait needs seconds");
    // A wait of 0 is valid and runs no frame.
    advance(toSeconds(w[1].text));
}

void ScriptRunner::until(const std::vector<Word>& w) {
    if (w.size() < 3 || (w[1].text != "page" && w[1].text != "state"))
        throw ScriptError("until needs \"page MENUTAB\" or \"state STATE\"");
    double limit = kDefaultUntil;
    if (w.size() > 3) limit = toSeconds(w[3].text);
    // The name is looked up before the loop starts, so a misspelled page or state fails at once
    // instead of after the whole limit.
    std::function<bool()> reached;
    if (w[1].text == "page") {
        auto tab = menuTabNamed(w[2].text);
        if (!tab) throw ScriptError("no menu page \"" + w[2].text + "\"");
        reached = [this, t = *tab] { return pageShown(engine_.scene(), t); };
    } else {
        auto st = stateNamed(w[2].text);
        if (!st) throw ScriptError("no round state \"" + w[2].text + "\"");
        reached = [s = *st] { return Globals::currentState == s; };
    }
    const double end = engine_.timeExact() + limit;
    // The condition is tested before the clock: one that already holds costs no frame, one met on
    // the last frame still counts, and a limit of 0 means a single test.
    while (!reached()) {
        if (engine_.timeExact() >= end)
            throw ScriptError("waited " + std::to_string(limit) + " s in vain (menu page " +
                              Globals::nameOf(Globals::menuState) + ", round state " +
                              Globals::nameOf(Globals::currentState) + ")");
        step();
    }
}

void ScriptRunner::dump(const std::vector<Word>& w) {
    const std::string json = dumpState(engine_);
    if (w.size() < 2) {
        out_ << json << '\n';
        // Flushed at once, so a program reading the output gets the state before the script goes
        // on.
        out_.flush();
        return;
    }
    // Unlike microphone files, this path is not looked up in the script's folder: a relative one
    // starts at the current directory. An existing file is replaced.
    const std::filesystem::path path(w[1].text);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << json << '\n';
    // Writing to a stream that did not open leaves it failed, so this one test covers the opening
    // as well.
    if (!file) throw ScriptError("cannot write " + path.string());
}

} // namespace headless
