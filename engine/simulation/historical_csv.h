#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::engine {

// The lines of a text, split at LF, CR LF or CR; a last line without a break counts, a break at
// the very end adds no empty line.
std::vector<std::string_view> splitTextLines(std::string_view text);

// The fields of one line of the historical dataset files. A double quote toggles quoted mode and
// is dropped (two quotes therefore add nothing); a comma outside quotes ends a field. Fields are
// not trimmed, and a line always gives at least one field.
std::vector<std::string> splitCsvLine(std::string_view line);

// The integer a date part spells, white space around it allowed; FormatError
// "Invalid integer: \"<text>\"" otherwise.
int64_t parseCsvInteger(std::string_view text);

// The finite decimal number a field spells, white space around it allowed; none otherwise.
std::optional<double> parseCsvNumber(std::string_view text);

}  // namespace kestrova::engine
