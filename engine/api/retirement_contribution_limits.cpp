#include "engine/api/retirement_contribution_limits.h"

#include <map>
#include <tuple>
#include <utility>

#include "engine/base/errors.h"
#include "engine/tax/retirement_contribution_type.h"
#include "engine/tax/tax_context.h"
#include "engine/tax/tax_rule_pack_repository.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {
namespace {

constexpr double limitInflationRate = 0.03;

// Contribution kind, year, age, inflation rate and absolute rule-pack folder.
using LimitKey = std::tuple<RetirementContributionType, int64_t, int64_t, double, std::string>;

}  // namespace

std::optional<double> annualRetirementContributionLimit(int64_t age, int64_t year,
                                                        const std::optional<std::string>& rulePackFolder) {
  thread_local std::map<LimitKey, std::optional<double>> limits;
  TaxRulePackRepository repository(rulePackFolder);
  LimitKey key{RetirementContributionType::traditional401k, year, age, limitInflationRate, repository.baseDirectory()};
  if (const auto found = limits.find(key); found != limits.end()) return found->second;

  std::optional<double> limit;
  try {
    const UsTaxRulePackCalculator calculator(
        TaxContext(TaxFilingStatus::single, TaxResidency{"US"}, year, limitInflationRate), std::move(repository));
    limit = calculator.retirementContributionLimitFor(age, year);
  } catch (const StateError&) {
    // Missing or broken packs leave the limit unknown rather than failing the caller.
  }
  limits.emplace(std::move(key), limit);
  return limit;
}

}  // namespace kestrova::engine
