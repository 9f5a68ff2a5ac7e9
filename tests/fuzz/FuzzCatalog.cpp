// The catalog document as a later run of the game finds it.
#include "RestoreDocuments.h"
#include "store/GameState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::restoreWith(GameState::kCatalogKey, data, size);
    return 0;
}
