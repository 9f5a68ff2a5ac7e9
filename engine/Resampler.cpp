#include "engine/Resampler.h"

#include <samplerate.h>

#include "engine/AudioFileDecoder.h"

namespace engine {

namespace {
// Output frames the resampler may write per call.
constexpr long kResampleChunk = 16384;
} // namespace

void Resampler::Deleter::operator()(SRC_STATE_tag* s) const {
    src_delete(s);
}

Resampler::Resampler(int sourceRate)
    : ratio_(double(kDecodedSampleRate) / double(sourceRate)), out_(kResampleChunk) {
    int err = 0;
    state_.reset(src_new(SRC_SINC_MEDIUM_QUALITY, 1, &err));
    if (!state_) error_ = src_strerror(err);
}

bool Resampler::push(const float* in, long count, bool last, std::vector<float>& dest) {
    // libsamplerate flushes nothing when it is given no input buffer at all.
    static const float none = 0.0f;
    SRC_DATA d{};
    d.data_in = in ? in : &none;
    d.input_frames = count;
    d.src_ratio = ratio_;
    d.end_of_input = last ? 1 : 0;
    for (;;) {
        d.data_out = out_.data();
        d.output_frames = kResampleChunk;
        if (const int err = src_process(state_.get(), &d)) {
            error_ = src_strerror(err);
            return false;
        }
        dest.insert(dest.end(), out_.begin(), out_.begin() + d.output_frames_gen);
        d.data_in += d.input_frames_used;
        d.input_frames -= d.input_frames_used;
        if (d.input_frames > 0) continue;
        // At the end the filter's tail keeps coming until it is empty.
        if (!last || d.output_frames_gen == 0) return true;
    }
}

} // namespace engine
