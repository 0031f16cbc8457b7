#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/text.h"

// Jurisdiction codes are compared in one form everywhere: trimmed, then upper-cased.
namespace kestrova::engine {

inline std::string normalizedCode(std::string_view code) {
  return toUpperAscii(trim(code));
}

// Whether a country code names the United States: "US" or "USA", in any case, blanks around it.
inline bool isUnitedStatesCode(std::string_view code) {
  // Most codes are written in the normal form already; those need no normalized copy.
  if (code == "US" || code == "USA") return true;
  const std::string normalized = normalizedCode(code);
  return normalized == "US" || normalized == "USA";
}

// Absent stays absent; a blank code becomes the empty text.
inline std::optional<std::string> normalizedOptionalCode(const std::optional<std::string>& code) {
  if (!code) return std::nullopt;
  return normalizedCode(*code);
}

// Absent when absent or blank.
inline std::optional<std::string> nonEmptyNormalizedCode(const std::optional<std::string>& code) {
  auto normalized = normalizedOptionalCode(code);
  if (normalized && normalized->empty()) return std::nullopt;
  return normalized;
}

}  // namespace kestrova::engine
