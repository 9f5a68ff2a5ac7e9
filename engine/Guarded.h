#pragma once
#include <exception>
#include <string>

#include "engine/Log.h"

namespace engine {

// Runs f; an exception escaping it is caught and logged as an exception (message: the
// exception's text; detail: `what`), so it ends only this operation. Returns false then.
template <class F> bool guarded(const char* what, F&& f) noexcept {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        Log::exception(e.what(), what ? what : "");
    } catch (...) {
        Log::exception("unknown exception", what ? what : "");
    }
    return false;
}

} // namespace engine
