#pragma once
#include <string>

struct SaveResult;
namespace catalogEdits {
struct Result;
}

// The disk-error panel (Globals::diskErrorConfigUI): what the store could not do, in words.
namespace diskError {

// Shows the panel saying `why`.
void show(const std::string& why);
// Shows the panel when the save failed; a save that was kept shows nothing.
void show(const SaveResult& result);
// Shows the panel when a save of the edit failed (its why says something).
void show(const catalogEdits::Result& edit);
// What the panel says now ("" when it says nothing).
std::string text();

} // namespace diskError
