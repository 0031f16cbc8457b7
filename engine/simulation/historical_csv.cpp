/*
 * Turns dataset text into lines, lines into fields and fields into numbers, and keeps no state.
 * Lines come back as views into the caller's text, which must outlive them, whereas fields are
 * copies because dropping quotes changes their characters. The integer reader throws on bad text;
 * the number reader returns none and leaves the decision to its caller.
 */
#include "engine/simulation/historical_csv.h"

#include <charconv>
#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/text.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

std::vector<std::string_view> splitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> splitCsvLine(std::string_view line) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.push_back(std::move(field));
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(std::move(field));
  return fields;
}

int64_t parseCsvInteger(std::string_view text) {
  const std::optional<int64_t> value = parseIntegerText(trim(text));
  if (!value) throw FormatError("Invalid integer: \"" + std::string(text) + "\"");
  return *value;
}

std::optional<double> parseCsvNumber(std::string_view text) {
  const std::string trimmed = trim(text);
  std::string_view digits = trimmed;
  // from_chars takes a leading minus but not a plus.
  if (digits.starts_with('+')) {
    digits.remove_prefix(1);
    // Without this check "+-5" would lose its plus and be read as -5.
    if (digits.starts_with('-')) return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must use up the whole text, so "12x" gives none; the finite check drops the "inf"
  // and "nan" that from_chars accepts.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace kestrova::engine
