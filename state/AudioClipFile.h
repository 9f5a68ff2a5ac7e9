#pragma once
#include <cstdint>
#include <memory>

namespace engine {
class AudioClip;
}

// One loaded sound of the clip dictionary with the number of its holders.
class AudioClipFile {
  public:
    int64_t uniqueID = 0;
    std::shared_ptr<engine::AudioClip> sound;
    int32_t referenceCount = 0;
};
