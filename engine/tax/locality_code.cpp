/*
 * Splits and builds hyphenated locality codes; both directions normalize their text first, but
 * parsing alone checks the form.
 */
#include "engine/tax/locality_code.h"

#include <regex>

#include "engine/tax/tax_code_text.h"

namespace kestrova::engine {

std::optional<std::pair<std::string, std::string>> LocalityCode::tryParse(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // Static, so the pattern is compiled once. The locality part admits no second hyphen: "NY-NYC"
  // gives NY and NYC, "NY-A-B" gives none.
  static const std::regex pattern("^([A-Z]{2})-([A-Z0-9_]+)$");
  const std::string code = normalizedCode(*text);
  std::smatch match;
  if (!std::regex_match(code, match, pattern)) return std::nullopt;
  return std::pair{match[1].str(), match[2].str()};
}

std::string LocalityCode::format(std::string_view stateCode, std::string_view locality) {
  return normalizedCode(stateCode) + "-" + normalizedCode(locality);
}

}  // namespace kestrova::engine
