#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class Engine;
class ScriptedMicrophone;
} // namespace engine

namespace headless {

// A script line that cannot be carried out; the message names the line.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Error messages quote at most this many bytes of a line or a word.
constexpr std::size_t kMaxQuotedChars = 200;
// The text, cut to kMaxQuotedChars (on a character boundary) with "..." when longer.
std::string excerpt(const std::string& text);

// One line of a script, split into words; "quoted text" is one word (quotes kept off,
// `quoted` says it was quoted).
struct Word {
    std::string text;
    bool quoted = false;
};
std::vector<Word> splitLine(const std::string& line);

// Runs the actions of a script against the running scene.
class ScriptRunner {
  public:
    ScriptRunner(engine::Engine& engine, std::ostream& out, std::filesystem::path scriptDir);

    // Runs every line; throws ScriptError at the first that fails.
    void run(std::istream& script);
    // One action (without comment); lineNo names it in errors.
    void runLine(const std::string& line, int lineNo);
    // Called by run() after each line has been carried out (checks may throw ScriptError).
    std::function<void(const std::string& line, int lineNo)> afterLine;
    // Game time passes as in a `wait`.
    void advance(double seconds);

  private:
    void press(const std::vector<Word>& w);
    void type(const std::vector<Word>& w, const std::string& line);
    void toggle(const std::vector<Word>& w);
    void select(const std::vector<Word>& w);
    void mic(const std::vector<Word>& w);
    void micGenerated(const std::vector<Word>& w);
    void feedMicrophone(const std::vector<float>& samples);
    void wait(const std::vector<Word>& w);
    void until(const std::vector<Word>& w);
    void dump(const std::vector<Word>& w);

    // One frame of 1/60 s; while worker tasks run, it lets them catch up first.
    void step();
    std::filesystem::path resolve(const std::string& file) const;

    engine::Engine& engine_;
    std::ostream& out_;
    std::filesystem::path dir_;
};

// The state as one JSON object (see the README).
std::string dumpState(const engine::Engine& engine);
// Every control of the scene with its operation or field name, one per line.
std::string dumpScene(const engine::Engine& engine);

} // namespace headless
