#pragma once
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

// How the stored records read their members. A missing or null member keeps the value it
// has; a member of the wrong kind throws nlohmann::json::exception, so that the store keeps
// the document aside instead of overwriting what it could not read.
namespace stored {

[[noreturn]] inline void wrongKind(const nlohmann::json& j, const std::string& what) {
    throw nlohmann::json::type_error::create(302, what, &j);
}

// A value as an error message shows it: a number as written, anything else by its kind. It
// never prints a whole value from the file, which may be huge or nested without limit.
inline std::string shown(const nlohmann::json& v) {
    if (v.is_number() || v.is_boolean() || v.is_null()) return v.dump();
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        return s.size() <= 40 ? nlohmann::json(s).dump(-1, ' ', false,
                                                       nlohmann::json::error_handler_t::replace)
                              : "a text of " + std::to_string(s.size()) + " bytes";
    }
    return std::string(v.is_array() ? "an array" : "an object") + " of " +
           std::to_string(v.size()) + (v.size() == 1 ? " element" : " elements");
}

// Whole numbers of T's range only: 1.0 reads as 1, but 1.5, 2^63 or "7" are refused rather
// than rounded or wrapped.
template <class T> T integerOf(const nlohmann::json& v) {
    using Limits = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(Limits::max())) return static_cast<T>(u);
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= static_cast<std::int64_t>(Limits::min()) &&
            i <= static_cast<std::int64_t>(Limits::max()))
            return static_cast<T>(i);
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // max() + 1 is a power of two, exact as a double where max() itself may not be.
        if (std::trunc(d) == d && d >= static_cast<double>(Limits::min()) &&
            d < static_cast<double>(Limits::max()) + 1.0)
            return static_cast<T>(d);
    }
    wrongKind(v, "not a whole number of the member's range: " + shown(v));
}

// Any number; one beyond the float range reads as an infinity of its sign.
inline float floatOf(const nlohmann::json& v) {
    if (!v.is_number()) wrongKind(v, "not a number: " + shown(v));
    const double d = v.get<double>();
    constexpr double top = std::numeric_limits<float>::max();
    if (d > top) return std::numeric_limits<float>::infinity();
    if (d < -top) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

template <class T> void readMember(const nlohmann::json& j, const char* key, T& out) {
    if (!j.is_object()) wrongKind(j, "record is not an object");
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) wrongKind(*it, std::string("not true or false: ") + key);
        out = it->template get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        out = integerOf<T>(*it);
    } else if constexpr (std::is_same_v<T, float>) {
        out = floatOf(*it);
    } else {
        it->get_to(out);
    }
}

} // namespace stored
