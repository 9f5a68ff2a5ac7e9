#pragma once
#include <filesystem>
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
class ObjectStore {
  public:
    // Replaces the document atomically: written to a temporary file in the same folder,
    // flushed to disk, then renamed over the old one. On failure the old document is intact,
    // the temporary is removed and StoreIoError is thrown.
    static void save(const std::string& key, const nlohmann::json& value);
    // The stored document, or def when there is none. A document that cannot be decoded is
    // moved aside as "KEY.unreadable-YYYYMMDD-HHMMSS", an error is logged and def returned.
    // A document that exists but cannot be read throws StoreIoError (nothing is moved).
    static nlohmann::json load(const std::string& key, const nlohmann::json& def);
    // Same, decoded into T with nlohmann's from_json; a type mismatch counts as undecodable.
    template <class T> static T loadAs(const std::string& key, const T& def) {
        std::string text;
        if (!readText(key, text)) return def;
        try {
            return nlohmann::json::parse(text).get<T>();
        } catch (const nlohmann::json::exception& e) {
            moveAside(key, e.what());
            return def;
        }
    }
    static bool exists(const std::string& key);
    static std::filesystem::path pathOf(const std::string& key);

    // Moves an undecodable document aside and logs why; returns the new path.
    static std::filesystem::path moveAside(const std::string& key, const std::string& why);
    // false when there is no document; throws StoreIoError when it cannot be read.
    static bool readText(const std::string& key, std::string& out);
};

// Writes bytes to path atomically (temporary file, fsync, rename, fsync of the folder).
// Throws StoreIoError; on failure the old file is intact and no temporary is left.
void writeFileAtomically(const std::filesystem::path& path, const std::string& bytes);

} // namespace engine
