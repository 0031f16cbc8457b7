#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {

std::optional<double> AgeCountsAtLeast::at(int64_t age) const {
  if (age < 0 || age >= static_cast<int64_t>(countsByAge.size())) return std::nullopt;
  return countsByAge[static_cast<size_t>(age)];
}

double UsTaxRulePackCalculator::standardDeductionFor(const TaxFilingStatusRule& rule, int64_t year) const {
  if (rule.additionalStandardDeductionAge65 == 0) return rule.standardDeductionAmount;
  const double seniors = ageCountsAtLeast(year).at(65).value_or(0.0);
  return rule.standardDeductionAmount + rule.additionalStandardDeductionAge65 * seniors;
}

const AgeCountsAtLeast& UsTaxRulePackCalculator::ageCountsAtLeast(int64_t year) const {
  if (auto found = ageCounts_.find(year); found != ageCounts_.end()) return found->second;
  constexpr int64_t oldestAge = 150;
  AgeCountsAtLeast counts;
  const auto& household = context_.userAccountContext;
  if (household && !household->users.empty()) {
    counts.countsByAge.assign(oldestAge + 1, 0.0);
    // Each member counts for every age up to their own.
    for (const auto& user : household->users) {
      const int64_t age = user.ageAtYearEnd(year);
      for (int64_t k = 0; k <= age; ++k) counts.countsByAge[static_cast<size_t>(k)] += 1;
    }
  }
  return ageCounts_.emplace(year, std::move(counts)).first->second;
}

std::optional<int64_t> UsTaxRulePackCalculator::memberAgeAtYearEnd(const std::string& userId, int64_t year) const {
  if (!context_.userAccountContext) return std::nullopt;
  const auto member = context_.userAccountContext->byId(userId);
  if (!member) return std::nullopt;
  return member->ageAtYearEnd(year);
}

}  // namespace kestrova::engine
