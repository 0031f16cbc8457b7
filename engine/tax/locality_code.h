#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestrova::engine {

// Locality codes as households carry them: a two-letter state code, a hyphen and the locality
// ("NY-NYC").
struct LocalityCode {
  // (state code, locality) of a code, trimmed and upper-cased first; none when it is not of
  // that form.
  static std::optional<std::pair<std::string, std::string>> tryParse(const std::optional<std::string>& text);
  // Both parts trimmed and upper-cased, joined by a hyphen; nothing is validated.
  static std::string format(std::string_view stateCode, std::string_view locality);
};

}  // namespace kestrova::engine
