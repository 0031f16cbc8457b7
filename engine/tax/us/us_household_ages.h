#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/user_account_context.h"
#include "engine/tax/rules/tax_rule_pack.h"

namespace kestrova::engine {

// How many household members are at least each age (0 to 150) at the end of a year; empty
// without a household.
struct AgeCountsAtLeast {
  std::vector<double> countsByAge;  // 151 entries, or none

  std::optional<double> at(int64_t age) const;
  bool empty() const { return countsByAge.empty(); }
};

AgeCountsAtLeast countAgesAtLeast(const std::optional<UserAccountContext>& household, int64_t year);

// The member's age at the end of `year` (0 to 150); none without a household member of that id.
std::optional<int64_t> memberAgeAtYearEnd(const std::optional<UserAccountContext>& household, const std::string& userId,
                                          int64_t year);

// The filing status's standard deduction plus its addition for each member aged 65 or more.
double standardDeductionFor(const TaxFilingStatusRule& rule, const AgeCountsAtLeast& ages);

}  // namespace kestrova::engine
