#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace engine {

// Finishes the store's writes on a thread of its own, so that no flush of the disk holds up
// the main thread (which mixes the music a few frames ahead: a save that waited for the disk
// would leave the speakers without sound).
//
//     ObjectStoreWriter::write(path, bytes); // temporary filled here, or StoreIoError
//     ObjectStoreWriter::remove(otherPath);  // after the write above is in place
//
// write() creates the temporary "NAME.tmp-XXXXXX" and writes the bytes to it on the caller's
// thread, so a full disk or a refused file fails at once, as StoreIoError, and nothing is
// queued. The writer thread then flushes it, renames it over the old file and flushes the
// folder. Steps run strictly in the order they were queued, one at a time: a sound's file is
// in place before a catalog queued after it, and a file goes only after the catalog queued
// before its removal. A write that fails leaves the old file whole; the steps queued after it
// are dropped (the disk stays as the last finished step left it) and the failure is handed to
// the main thread (Engine::post) and to the handler set with onFailure. From then on this run
// saves nothing more: write() throws StoreIoError saying why, remove() keeps the file, until
// startRun(). A file that cannot be removed is logged and kept (no catalog lists it any more).
//
// Reads through the object store see the queued steps (pending()); anything that reads the
// files itself calls flush() first. The engine flushes when it ends, so the game's exit waits
// for its saves. Safe from any thread. In the web build the steps run at once on the caller's
// thread: its files live in memory and are kept by the page (boot.js).
class ObjectStoreWriter {
  public:
    static void write(const std::filesystem::path& path, std::string bytes);
    static void remove(const std::filesystem::path& path);

    enum class Pending { none, written, removed };
    // The last queued step for `path` that has not finished yet; `bytes` gets a write's bytes.
    static Pending pending(const std::filesystem::path& path, std::string* bytes = nullptr);
    // Waits until every step queued so far has finished or failed.
    static void flush();

    // A new run (the game's start): saves go to the disk again after an earlier failure.
    static void startRun();

    // Runs on the main thread with the message of each failed step.
    using FailureHandler = std::function<void(const std::string& message)>;
    static void onFailure(FailureHandler handler);

    // For tests: every flush of the disk (a file's or a folder's) calls hook(path) first, on
    // the thread that flushes; a nonzero result fails that flush with that errno. An empty
    // hook gives back the plain disk.
    using FlushHook = std::function<int(const std::filesystem::path& path)>;
    static void simulateFlush(FlushHook hook);
};

} // namespace engine
