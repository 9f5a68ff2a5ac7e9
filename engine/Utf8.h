#pragma once
#include <string>
#include <string_view>

namespace engine {

// The text as valid UTF-8: every byte that does not belong to a well-formed character
// (a stray continuation, a cut-off sequence, an overlong form, a surrogate, a code point past
// U+10FFFF) becomes U+FFFD. Valid text comes back unchanged.
std::string validUtf8(std::string_view text);

} // namespace engine
