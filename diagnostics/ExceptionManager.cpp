/*
 * Turns an exception entry in the log into key and value pairs of crash metadata, and releases the
 * guard flags on the way. The component only installs a log hook; the work happens in a static
 * handler that reads the shared state in Globals, so it needs no live component. Small helpers
 * each write one part of that state and record an absent object as "NULL" instead of following it.
 * The flags have to be recorded before they are released.
 */
#include "diagnostics/ExceptionManager.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "audio/AudioRecorder.h"
#include "diagnostics/GuardFlags.h"
#include "engine/Audio.h"
#include "engine/CrashReport.h"
#include "engine/FlagGuard.h"
#include "state/Globals.h"
#include "state/Subsection.h"
#include "state/question.h"

namespace {

std::string flagText(bool v) {
    return v ? "True" : "False";
}

// The shortest text that reads back as the same float.
std::string lengthText(float seconds) {
    char buf[32];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // to_chars writes no terminating zero, so the string is built from the range that ends at
    // res.ptr. The shortest text of a float fits easily in 32 characters.
    auto res = std::to_chars(buf, buf + sizeof buf, seconds);
    return std::string(buf, res.ptr);
#else
    // A library without floating-point to_chars (the web build's).
    for (int digits = 1; digits < 10; ++digits) {
        // Nine significant digits tell any two floats apart, so a finite length always finds a
        // match within the loop. For 1.5, one digit gives "2", which reads back differently, and
        // two digits give "1.5", which ends the search.
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(seconds));
        if (std::strtof(buf, nullptr) == seconds) break;
    }
    return buf;
#endif
}

void put(const std::string& key, const std::string& value) {
    engine::CrashReport::setMetadata(key, value);
}

// The name, length and readiness of a clip under three keys that share a prefix,
// or "NULL" under the absent-clip key.
void putClip(const std::shared_ptr<engine::AudioClip>& clip, const std::string& nameKey,
             const std::string& lengthKey, const std::string& readyKey,
             const std::string& absentKey) {
    if (!clip) {
        put(absentKey, "NULL");
        return;
    }
    put(nameKey, clip->name);
    put(lengthKey, lengthText(clip->length()));
    put(readyKey, flagText(clip->isReady()));
}

// The bare key holds the playing flag, or "NULL" without a player; the clip's keys are built from
// it. "AudioSource" leads to AudioSourceClipName and its companions, or to AudioSourceClip alone
// when the player has no clip.
void putPlayer(const engine::AudioSource* source, const std::string& key) {
    if (!source) {
        put(key, "NULL");
        return;
    }
    put(key, flagText(source->isPlaying()));
    putClip(source->clip, key + "ClipName", key + "ClipLength", key + "ClipReadyToPlay",
            key + "Clip");
}

void putCurrentQuestion() {
    const auto& q = Globals::currentQuestion;
    if (!q) {
        put("currentQuestion", "NULL");
        return;
    }
    // The trailing space matters: it keeps the question's own name apart from the clip's name,
    // which putClip stores under the same word without the space.
    put("CQSoundName ", q->soundName);
    put("CQSoundUniqueID ", std::to_string(q->uniqueID));
    putClip(q->sound, "CQSoundName", "CQSoundLength", "CQSoundReadyToPlay", "CQSoundAudioClip");
}

void putCurrentQuiz() {
    const auto& quiz = Globals::currentQuiz;
    if (!quiz) {
        put("currentQuiz", "NULL");
        return;
    }
    const auto& list = quiz->questionList;
    put("NumQuestions", std::to_string(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string n = std::to_string(i);
        const auto& q = list[i];
        // An empty slot is skipped but keeps its index and still counts in NumQuestions: three
        // entries with the middle one null give a count of 3 and keys for 0 and 2. As above,
        // "SoundName 0" is the question's name and "SoundName0" the clip's.
        if (!q) continue;
        put("SoundName " + n, q->soundName);
        put("SoundUniqueID " + n, std::to_string(q->uniqueID));
        putClip(q->sound, "SoundName" + n, "SoundLength" + n, "SoundReadyToPlay" + n,
                "SoundAudioClip" + n);
    }
}

void putActiveRecorder() {
    AudioRecorder* rec = Globals::activeAudioRecorder.get();
    if (!rec) {
        put("ARR", "NULL");
        return;
    }
    put("AudioRecorderIsPlaying", flagText(rec->isPlaying));
    put("AudioRecorderIsRecording", flagText(rec->isRecording));
    putPlayer(rec->audioSource.get(), "AARAudioSource");
    putClip(rec->soundRecorded, "AAR-SR-AudioSourceClipName", "AAR-SR-AudioSourceClipLength",
            "AAR-SR-AudioSourceClipReadyToPlay", "AAR-SR-AudioSourceClip");
}

} // namespace

void ExceptionManager::awake() {
    // The hook keeps no state, so one subscription serves every scene of the process.
    static bool subscribed = false;
    if (subscribed) return;
    subscribed = true;
    engine::Log::subscribe(
        [](engine::LogLevel level, const std::string& message, const std::string& detail) {
            HandleException(level, message, detail);
        });
}

void ExceptionManager::HandleException(engine::LogLevel type, const std::string&,
                                       const std::string&) {
    // Ordinary log lines stop here, so they neither touch the metadata nor release a guard that a
    // running operation holds.
    if (type != engine::LogLevel::Exception) return;

    put("currentState", Globals::nameOf(Globals::currentState));
    put("menuState", Globals::nameOf(Globals::menuState));
    put("playerIndex", std::to_string(Globals::playerIndex));
    put("accuracy", Globals::nameOf(Globals::accuracy));

    // Has to run before the reset loop, or the report would show the flags as released and not as
    // the failed operation left them.
    for (const auto& flag : guards::all())
        put(flag.reportKey, flagText(*flag.value));
    // The interrupted operation's guards may live on in its pending sequences: their claims
    // end here, so that they never clear what a later press takes.
    for (const auto& flag : guards::all())
        engine::FlagGuard::reset(*flag.value);

    // By now the guards are free, so the controls recover even if gathering these longer parts is
    // cut short.
    putCurrentQuestion();
    putCurrentQuiz();
    putPlayer(Globals::audioSource.get(), "AudioSource");
    putActiveRecorder();
}
