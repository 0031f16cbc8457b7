#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/base/ordered_map.h"
#include "engine/tax/rules/tax_rule_reading.h"

namespace kestrova::engine {

// The age at which distributions start for those born in `bornOnOrAfter` or later.
struct RmdStartAgeBracket {
  int64_t bornOnOrAfter = 0;
  int64_t startAge = 0;

  static RmdStartAgeBracket fromJson(const Json& object, std::string_view path);
  Json toJson() const;
};

// The start ages of one account category.
struct RequiredMinimumDistributionCategoryRule {
  // From the latest `bornOnOrAfter` to the earliest; never empty once read.
  std::vector<RmdStartAgeBracket> startAgeBrackets;

  // None only for an empty list. Those born before every bracket take the earliest one's age.
  std::optional<int64_t> startAgeForBirthYear(int64_t birthYear) const;

  static RequiredMinimumDistributionCategoryRule fromJson(const Json& object, std::string_view path);
  Json toJson() const;
};

// Required minimum distributions (`rmd`).
struct RequiredMinimumDistributionRule {
  OrderedMap<std::string, RequiredMinimumDistributionCategoryRule> categories;
  TaxIntDoubleMap uniformLifetimeDivisors;

  // The divisor stored for the age; past the table's highest age, that age's divisor;
  // otherwise none.
  std::optional<double> uniformLifetimeDivisorForAge(int64_t age) const;

  static RequiredMinimumDistributionRule fromJson(const Json& object);
  Json toJson() const;
};

}  // namespace kestrova::engine
