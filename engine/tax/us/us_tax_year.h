#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/tax/rules/tax_rule_pack.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_derived_facts.h"
#include "engine/tax/us/us_household_ages.h"
#include "engine/tax/us/us_household_year.h"
#include "engine/tax/us/us_tax_computation_types.h"

namespace kestrova::engine {

// One tax year of a context as the steps read it: the year, its federal pack and the figures no
// income changes. A calculator builds it once per year and keeps it.
struct UsTaxYear {
  int64_t year = 0;
  std::shared_ptr<const TaxRulePack> federalPack;    // never null
  std::shared_ptr<const UsHouseholdYear> household;  // never null
  // Salary deferred into traditional 401(k)s, each member's capped at their limit.
  double payrollDeferral = 0;
  bool anyTraditionalIraContribution = false;
  // None when the pack grants no senior deduction in the year or nobody qualifies.
  std::optional<SeniorDeductionParams> seniorDeduction;

  const AgeCountsAtLeast& ageCounts() const { return household->ageCounts; }
  const std::shared_ptr<const TaxAgeCounts>& factAgeCounts() const { return household->factAgeCounts; }

  // `household` holds the figures of the context's household in `year` when they are at hand;
  // null works them out.
  static UsTaxYear of(const TaxContext& context, std::shared_ptr<const TaxRulePack> federalPack, int64_t year,
                      std::shared_ptr<const UsHouseholdYear> household = nullptr);
};

}  // namespace kestrova::engine
