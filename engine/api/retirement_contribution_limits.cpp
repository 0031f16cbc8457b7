#include "engine/api/retirement_contribution_limits.h"

#include <utility>

#include "engine/base/errors.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {
namespace {

constexpr double limitInflationRate = 0.03;

}  // namespace

std::optional<double> annualRetirementContributionLimit(int64_t age, int64_t year,
                                                        const std::optional<std::string>& rulePackFolder) {
  // Worked out on every call: the packs are parsed once per process, and callers ask for a limit
  // or two per answer.
  TaxRulePackRepository repository(rulePackFolder);
  try {
    const UsTaxRulePackCalculator calculator(
        TaxContext(TaxFilingStatus::single, TaxResidency{"US"}, year, limitInflationRate), std::move(repository));
    return calculator.retirementContributionLimitFor(age, year);
  } catch (const StateError&) {
    // Missing or broken packs leave the limit unknown rather than failing the caller.
    return std::nullopt;
  }
}

}  // namespace kestrova::engine
