#pragma once

#include <string>
#include <string_view>

namespace kestrova::engine {

// `text` without leading and trailing white space, Unicode white space included (no-break
// space, the ideographic space, the byte-order mark and the like). `text` is UTF-8.
std::string trim(std::string_view text);

// `text` with ASCII letters upper-cased; other characters are kept.
std::string toUpperAscii(std::string_view text);

// Whether toUpperAscii(text) == toUpperAscii(other), without making either.
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view other);

}  // namespace kestrova::engine
