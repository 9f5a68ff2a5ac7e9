/*
 * Feeds captured mono samples into an audio clip as game time passes. Start opens the installed
 * source and creates the clip, pump then works out how many samples are due, reads them from the
 * source and writes them at the current position, and End closes the source. The capture state is
 * one static record, so a single capture runs at a time and a new Start ends the old one. A source
 * can be a scripted queue, which pads with silence, or a ring buffer filled by a device thread,
 * which may return less than was asked.
 */
#include "engine/Microphone.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace engine {

// --- scripted source -----------------------------------------------------------------

void ScriptedMicrophone::feed(const std::vector<float>& samples) {
    queue_.insert(queue_.end(), samples.begin(), samples.end());
}

std::vector<std::string> ScriptedMicrophone::devices() const {
    return available_ ? names_ : std::vector<std::string>{};
}

bool ScriptedMicrophone::open(const std::string& device, int frequency) {
    if (!available_) return false;
    if (!device.empty() && std::find(names_.begin(), names_.end(), device) == names_.end())
        return false;
    open_ = true;
    frequency_ = frequency;
    return true;
}

std::size_t ScriptedMicrophone::read(float* out, std::size_t maxFrames) {
    if (!open_) return 0;
    // readPos_ never passes the end of queue_, so this subtraction cannot wrap below zero.
    std::size_t fromQueue = std::min(maxFrames, queue_.size() - readPos_);
    std::copy_n(queue_.begin() + std::ptrdiff_t(readPos_), fromQueue, out);
    readPos_ += fromQueue;
    // Reading advances an index instead of erasing from the front; the storage is reset once
    // everything queued has been delivered.
    if (readPos_ == queue_.size()) {
        queue_.clear();
        readPos_ = 0;
    }
    std::fill(out + fromQueue, out + maxFrames, 0.f); // then silence
    // Silence counts as delivered, so an open scripted source never gives pump a short read and
    // the clip fills at the full rate.
    return maxFrames;
}

// --- ring buffer source ----------------------------------------------------------------

RingBufferCaptureSource::RingBufferCaptureSource(Hooks hooks, std::size_t capacity)
    : hooks_(std::move(hooks)), ring_(std::max<std::size_t>(capacity, 16)) {}

std::size_t RingBufferCaptureSource::push(const float* samples, std::size_t n) {
    return ring_.push(samples, n);
}

std::size_t RingBufferCaptureSource::read(float* out, std::size_t maxFrames) {
    return ring_.pop(out, maxFrames);
}

std::vector<std::string> RingBufferCaptureSource::devices() const {
    return hooks_.devices ? hooks_.devices() : std::vector<std::string>{};
}

bool RingBufferCaptureSource::open(const std::string& device, int frequency) {
    // This comes before the open hook, because the device thread may push as soon as the device
    // runs and those samples belong to the new capture.
    ring_.discard(); // what an earlier capture left behind
    return hooks_.open ? hooks_.open(device, frequency) : false;
}

void RingBufferCaptureSource::close() {
    if (hooks_.close) hooks_.close();
}

// --- Microphone ------------------------------------------------------------------------

namespace {
struct Capture {
    std::shared_ptr<CaptureSource> source;
    std::shared_ptr<AudioClip> clip;
    std::string device;
    bool loop = false;
    bool recording = false;
    int position = 0;
    double owed = 0; // fractional samples due
    std::vector<float> scratch;
    std::string preferred;
    float level = 0;
};
Capture& cap() {
    static Capture c;
    return c;
}
// An empty name stands for whichever device is capturing, so End("") stops any capture.
bool matches(const std::string& asked) {
    return asked.empty() || asked == cap().device;
}
} // namespace

void Microphone::setSource(std::shared_ptr<CaptureSource> s) {
    // The running capture must end while the old source is still installed, since End closes the
    // source it finds there.
    End("");
    cap().source = std::move(s);
}

std::shared_ptr<CaptureSource> Microphone::source() {
    return cap().source;
}

std::vector<std::string> Microphone::devices() {
    return cap().source ? cap().source->devices() : std::vector<std::string>{};
}

std::shared_ptr<AudioClip> Microphone::Start(const std::string& deviceName, bool loop,
                                             int lengthSec, int frequency) {
    auto& c = cap();
    if (c.recording) End("");
    if (!c.source || c.source->devices().empty()) {
        Log::warning("Microphone: no capture device");
        return nullptr;
    }
    if (lengthSec <= 0 || frequency <= 0) {
        Log::error("Microphone: bad capture length or frequency");
        return nullptr;
    }
    std::string device = deviceName.empty() ? c.preferred : deviceName;
    auto known = c.source->devices();
    // The preferred name is kept only if the caller named no device and the source still lists it.
    // With "USB" preferred but unplugged, device goes back to "" and the source picks its default.
    // A device named by the caller is passed on unchecked, and open decides.
    if (!deviceName.empty() || std::find(known.begin(), known.end(), device) == known.end())
        device = deviceName; // a preferred device that went away falls back to the default
    if (!c.source->open(device, frequency)) {
        Log::warning("Microphone: the device could not be opened " + device);
        return nullptr;
    }
    c.clip = AudioClip::create("Microphone", lengthSec * frequency, 1, frequency);
    // A default capture is recorded under the first device's real name, so later queries match by
    // that name as well as by "".
    c.device = device.empty() ? known.front() : device;
    c.level = 0;
    c.loop = loop;
    c.recording = true;
    c.position = 0;
    c.owed = 0;
    return c.clip;
}

void Microphone::End(const std::string& deviceName) {
    auto& c = cap();
    if (!c.recording || !matches(deviceName)) return;
    c.recording = false;
    c.level = 0;
    if (c.source) c.source->close();
    // This drops only the reference held here; a caller that kept the pointer from Start still has
    // the clip and its samples.
    c.clip.reset();
}

void Microphone::setPreferredDevice(const std::string& name) {
    cap().preferred = name;
}
std::string Microphone::preferredDevice() {
    return cap().preferred;
}
float Microphone::currentLevel() {
    return cap().recording ? cap().level : 0.f;
}

bool Microphone::IsRecording(const std::string& deviceName) {
    return cap().recording && matches(deviceName);
}

int Microphone::GetPosition(const std::string& deviceName) {
    // The position also reads 0 once a clip without loop has filled up, because recording is false
    // by then.
    return (cap().recording && matches(deviceName)) ? cap().position : 0;
}

void Microphone::pump(double dt) {
    auto& c = cap();
    if (!c.recording || !c.source || !c.clip) return;
    // Whole samples are taken and the fraction carried over. At 44100 Hz, dt = 0.016 owes 705.6:
    // 705 are taken and 0.6 stays, so the next frame owes 706.2 and takes 706.
    c.owed += dt * c.clip->frequency();
    auto due = std::size_t(c.owed + 1e-6); // frames of 1/60 s do not sum exactly
    // The small tolerance can round due up past owed, hence the floor at zero.
    c.owed = std::max(0.0, c.owed - double(due));
    due = std::max(due, c.source->available());
    const int total = c.clip->samples();
    double sumSquares = 0;
    std::size_t counted = 0;
    while (due > 0 && c.recording) {
        // Reads stop at the clip's end, so a wrap takes two passes: with 100 frames of room and
        // 735 due, 100 go to the end and 635 to the start.
        std::size_t room = std::size_t(total - c.position);
        std::size_t want = std::min(due, room);
        c.scratch.resize(want);
        std::size_t got = c.source->read(c.scratch.data(), want);
        if (got == 0) break;
        c.clip->setData(c.scratch.data(), got, c.position);
        for (std::size_t i = 0; i < got; ++i)
            sumSquares += double(c.scratch[i]) * c.scratch[i];
        counted += got;
        c.position += int(got);
        due -= std::min(due, got);
        if (c.position >= total) {
            if (c.loop) {
                c.position = 0;
            } else {
                c.position = total;
                // A full clip ends the capture; the clip keeps its samples.
                c.recording = false;
                c.source->close();
            }
        }
        // A short read means the source has run dry. The unread remainder is not added back to
        // owed; late samples are picked up through available() in a later call.
        if (got < want) break;
    }
    // If nothing arrived this time the previous level stands, so a meter does not drop to zero
    // between device deliveries.
    if (counted > 0) c.level = float(std::sqrt(sumSquares / double(counted)));
}

} // namespace engine
