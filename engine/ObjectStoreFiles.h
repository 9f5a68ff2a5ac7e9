#pragma once
#include <filesystem>
#include <string>

// The two halves of an atomic file write, for the object store and its writer thread.
// Declarations meant for callers are in ObjectStore.h (writeFileAtomically) and
// ObjectStoreWriter.h.
namespace engine::storefiles {

// A temporary file filled with a write's bytes, not yet flushed or in place.
struct Filled {
    int fd = -1;
    std::filesystem::path temporary, target;
};

// Creates "TARGET.tmp-XXXXXX" exclusively in the target's folder (never through a link) and
// writes the bytes to it. Throws StoreIoError (a full disk, no permission) and leaves nothing.
Filled fill(const std::filesystem::path& target, const std::string& bytes);
// Flushes the file, renames it over the target and flushes the folder. Throws StoreIoError;
// on failure the old target is whole and the temporary gone.
void finish(Filled& f);
// Closes and removes the temporary of a write that will not be finished.
void discard(Filled& f) noexcept;

// The disk's flush as the store calls it: the test hook first (see simulateFlush), then fsync.
// Returns 0 or the errno.
int flush(int fd, const std::filesystem::path& of);

} // namespace engine::storefiles
