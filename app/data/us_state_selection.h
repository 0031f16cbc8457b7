#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

// The household's US state and local tax jurisdiction as the household form offers and stores
// them.
namespace kestrova::app {

struct UsState {
  std::string_view code;
  std::string_view name;
};

// The 50 states and the District of Columbia, ordered by name.
std::span<const UsState> usStates();
// Their 51 codes.
const std::unordered_set<std::string>& usStateCodeSet();

// The code trimmed and upper-cased when it is one of usStates; none otherwise.
std::optional<std::string> normalizeUsStateSelection(const std::optional<std::string>& code);

// The locality code in its normal form ("NY-NYC") when the state normalises and the locality
// is a valid code of that same state; none otherwise. Only codes of this form may reach a path
// of the rule-pack folder.
std::optional<std::string> normalizeLocalitySelection(const std::optional<std::string>& stateCode,
                                                      const std::optional<std::string>& localityCode);

}  // namespace kestrova::app
