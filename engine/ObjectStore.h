#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

// An input/output failure of the object store (disk full, no permission, ...).
class StoreIoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// JSON documents "{persistentDataPath}/{key}". A key is a plain file name (letters, digits,
// '_', '-', '.'; not starting with '.'): anything else throws std::invalid_argument.
//
// A document that exists but cannot be read (no permission, an input/output error, a folder,
// a FIFO or a dangling link in its place, or undecodable content that cannot be moved aside)
// is held: it stays where it is, and every save of it is refused with StoreIoError until a
// later load reads it (or finds nothing there).
class ObjectStore {
  public:
    // Replaces the document atomically: written to a temporary file in the same folder, then
    // flushed to disk and renamed over the old one by the writer thread (ObjectStoreWriter.h).
    // A failure here (a full disk) leaves the old document intact and no temporary, and throws
    // StoreIoError; a failure of the flush or the rename is reported through the writer.
    static void save(const std::string& key, const nlohmann::json& value);
    // The stored document, or def when there is none. A document that cannot be decoded is
    // moved aside as "KEY.unreadable-YYYYMMDD-HHMMSS", an error is logged and def returned.
    // A document that exists but cannot be read (or moved aside) is held and StoreIoError
    // thrown.
    static nlohmann::json load(const std::string& key, const nlohmann::json& def);
    // Same, decoded into T with nlohmann's from_json; a type mismatch counts as undecodable.
    template <class T> static T loadAs(const std::string& key, const T& def) {
        std::optional<nlohmann::json> doc = readJson(key);
        if (!doc) return def;
        try {
            return doc->get<T>();
        } catch (const nlohmann::json::exception& e) {
            setAside(key, e.what());
            return def;
        }
    }
    // Documents larger than this are kept aside unread, like undecodable ones.
    static constexpr std::size_t kMaxDocumentBytes = 16u << 20;
    // And so are documents nested deeper than this: nothing that walks a value (printing it,
    // copying it, comparing it) may recurse without bound over a file from outside.
    static constexpr int kMaxDocumentDepth = 100;

    // Whether anything is at the document's name: a file, a link (even a dangling one), a
    // folder. Only a name that is free counts as no document.
    static bool exists(const std::string& key);
    static std::filesystem::path pathOf(const std::string& key);
    // Why the document is held in this run; nothing when it is not.
    static std::optional<std::string> heldBecause(const std::string& key);
    // A new run: every document is read afresh before it is held again.
    static void releaseAll();

    // Moves an undecodable document aside and logs why; returns the new path, or an empty
    // one when it could not be moved.
    static std::filesystem::path moveAside(const std::string& key, const std::string& why);
    // false when there is no document (one over kMaxDocumentBytes is moved aside unread and
    // counts as none); throws StoreIoError (and holds the document) when it cannot be read.
    // Never blocks on a FIFO.
    static bool readText(const std::string& key, std::string& out);
    // The decoded document; nothing when there is none or it was moved aside as undecodable
    // (not JSON, too large, too deeply nested). Throws StoreIoError as readText does.
    static std::optional<nlohmann::json> readJson(const std::string& key);

  private:
    // Moves an undecodable document aside; when that fails it is held and StoreIoError thrown.
    static void setAside(const std::string& key, const std::string& why);
};

// Writes bytes to path atomically: a temporary "NAME.tmp-XXXXXX" created exclusively in the
// same folder (never through a link), fsync, rename, fsync of the folder. Throws
// StoreIoError; on failure the old file is intact and no temporary is left.
void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

// Removes the temporaries that runs which ended mid-save left in dir (only names of the
// form writeFileAtomically makes; links are removed, never followed). Returns how many.
int removeLeftoverTemporaries(const std::filesystem::path& dir);

// For tests: the disk takes only `bytes` more bytes of atomic writes, then fails them with
// "No space left on device"; nothing gives back the normal disk.
void simulateDiskSpace(std::optional<std::size_t> bytes);

} // namespace engine
