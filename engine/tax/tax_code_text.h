#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/text.h"

// Jurisdiction codes are compared in one form everywhere: trimmed, then upper-cased.
namespace kestrova::engine {

inline std::string normalizedCode(std::string_view code) { return toUpperAscii(trim(code)); }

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
