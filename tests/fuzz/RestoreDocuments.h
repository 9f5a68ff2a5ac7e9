#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Starts the store as a later run of the game does, on a data folder whose document `key`
// ("GameSettings" or "Catalog") holds the given bytes and whose other document is a plain
// one. Stops the process when what the store leaves behind is not sound: a document that does
// not read back, a restored sound that the stored catalog lost, or an identifier counter that
// could hand out one in use.
void restoreWith(const std::string& key, const uint8_t* data, size_t size);

} // namespace fuzz
