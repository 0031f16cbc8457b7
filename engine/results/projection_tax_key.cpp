/*
 * Turns a tax key into its JSON text and reads such text back. Writing puts a state or local code
 * behind a fixed prefix in changed case. Reading tries the fixed names first, then the state
 * prefix, then the local shape, and keeps whatever is left as the id of an other key, so no text
 * is refused.
 */
#include "engine/results/projection_tax_key.h"

#include <regex>

#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

// "NY-NYC" becomes "Ny-nyc".
std::string capitalised(std::string_view code) {
  std::string text(code);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string prefixedCode(std::string_view prefix, const std::optional<std::string>& code) {
  return std::string(prefix) + (code ? capitalised(*code) : "");
}

const std::regex& localJsonKeyPattern() {
  static const std::regex pattern("^local[A-Z][a-z]-[a-z0-9_]+$");
  return pattern;
}

}  // namespace

std::string ProjectionTaxKey::jsonKey() const {
  switch (category) {
    case ProjectionTaxCategory::stateIncome: return prefixedCode("state", code);
    case ProjectionTaxCategory::localIncome: return prefixedCode("local", code);
    case ProjectionTaxCategory::other: return id.value_or("other");
    default: return std::string(jsonName(category));
  }
}

ProjectionTaxKey ProjectionTaxKey::fromJsonKey(std::string_view key) {
  for (const auto category : {ProjectionTaxCategory::federalIncome, ProjectionTaxCategory::federalCapitalGains,
                              ProjectionTaxCategory::federalQualifiedDividend, ProjectionTaxCategory::socialSecurity,
                              ProjectionTaxCategory::medicare, ProjectionTaxCategory::withholding}) {
    if (key == jsonName(category)) return {category};
  }
  // Tested before the prefix below, which would turn the bare word into an empty code instead of
  // none.
  if (key == "state") return {ProjectionTaxCategory::stateIncome};
  if (key.starts_with("state")) return {ProjectionTaxCategory::stateIncome, toUpperAscii(key.substr(5))};
  if (key == "local") return {ProjectionTaxCategory::localIncome};
  const std::string text(key);
  // The prefix alone is not enough here: "localNyc" has no hyphen after two letters, so it falls
  // through and becomes an other key.
  if (std::regex_match(text, localJsonKeyPattern())) {
    return {ProjectionTaxCategory::localIncome, toUpperAscii(key.substr(5))};
  }
  return {ProjectionTaxCategory::other, std::nullopt, text};
}

}  // namespace kestrova::engine
