#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/enum_names.h"
#include "engine/base/json.h"

namespace kestrova::engine {

enum class TaxFilingStatus { single, marriedFilingJointly, headOfHousehold };

inline constexpr EnumNames<TaxFilingStatus, 3> taxFilingStatusNames{
    "TaxFilingStatus", {"single", "marriedFilingJointly", "headOfHousehold"}};

inline std::string_view jsonName(TaxFilingStatus value) {
  return taxFilingStatusNames.name(value);
}
inline std::string textForm(TaxFilingStatus value) {
  return taxFilingStatusNames.textForm(value);
}
inline std::optional<TaxFilingStatus> parseTaxFilingStatus(std::string_view text) {
  return taxFilingStatusNames.parse(text);
}

// Every filing status, in declaration order.
inline constexpr TaxFilingStatus allTaxFilingStatuses[] = {
    TaxFilingStatus::single, TaxFilingStatus::marriedFilingJointly, TaxFilingStatus::headOfHousehold};
// Their keys in rule packs and stored documents, in the same order.
inline constexpr std::string_view filingStatusConfigKeys[] = {"single", "married_filing_jointly", "head_of_household"};

// The key of a filing status in rule packs and stored documents: "single",
// "married_filing_jointly" or "head_of_household".
std::string_view configKey(TaxFilingStatus status);

// The filing status a configuration key names, compared exactly (no trimming, case matters).
// Besides the keys configKey writes, "married_joint", "headOfHousehold" and "hoh" are accepted.
std::optional<TaxFilingStatus> tryParseFilingStatusConfigKey(std::string_view key);
// As above for a JSON value; none for a value that is not a text. A template only so that
// texts of every string type pick the overload above instead of converting to Json.
template <typename J>
requires std::same_as<J, Json> std::optional<TaxFilingStatus> tryParseFilingStatusConfigKey(const J& key) {
  if (!key.is_string()) return std::nullopt;
  return tryParseFilingStatusConfigKey(std::string_view(key.template get_ref<const std::string&>()));
}

}  // namespace kestrova::engine
