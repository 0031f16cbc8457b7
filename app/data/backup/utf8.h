#pragma once

#include <string_view>

namespace kestrova::app {

// FormatError "Invalid UTF-8 at byte N." unless `bytes` is well-formed UTF-8: no overlong forms,
// no surrogates, nothing above U+10FFFF, no cut sequence.
void requireValidUtf8(std::string_view bytes);

}  // namespace kestrova::app
