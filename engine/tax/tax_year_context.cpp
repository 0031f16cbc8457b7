#include "engine/tax/tax_year_context.h"

namespace kestrova::engine {
namespace {

TaxFilingStatusSet withLookback(TaxFilingStatus status, const std::optional<IrmaaLookback>& lookback) {
  const TaxFilingStatusSet statuses(status);
  return lookback ? statuses.with(lookback->filingStatus) : statuses;
}

using ContributionsByType = RetirementContributions::value_type::second_type;

// Whether `byType` is `base` with `added` (none adds nothing) added, as withContributionsAdded
// adds it.
bool isWithAdded(const ContributionsByType& byType, const ContributionsByType& base, const ContributionsByType* added) {
  if (!added) return byType == base;
  auto entry = byType.begin();
  const auto next = [&](RetirementContributionType type, double amount) {
    if (entry == byType.end() || entry->first != type || entry->second != amount) return false;
    ++entry;
    return true;
  };
  for (const auto& [type, amount] : base) {
    const double* more = added->find(type);
    if (!next(type, more ? amount + *more : amount)) return false;
  }
  for (const auto& [type, amount] : *added) {
    if (!base.contains(type) && !next(type, 0.0 + amount)) return false;
  }
  return entry == byType.end();
}

}  // namespace

TaxContext taxContextForYear(const TaxContext& base, const TaxYearContextFacts& facts,
                             const std::optional<UserAccountContext>& household) {
  TaxContext context = householdContextForYear(base, household);
  applyYearFacts(context, facts);
  return context;
}

TaxContext householdContextForYear(const TaxContext& base, const std::optional<UserAccountContext>& household) {
  // Set field by field on one copy of the base: a patch would copy the household and the
  // contributions twice more.
  TaxContext context = base;
  context.residency = base.residency.normalized();
  if (household) context.userAccountContext = household;
  context.filingStatus = filingStatusForHousehold(context.userAccountContext, base.filingStatus);
  return context;
}

void applyYearFacts(TaxContext& householdContext, const TaxYearContextFacts& facts) {
  TaxContext& context = householdContext;
  context.taxYear = facts.year;
  if (facts.retirementContributions) context.perUserRetirementContributions = *facts.retirementContributions;
  // The household's context keeps the base's inflation.
  const TaxInflation inflation = taxInflationForYear(context, facts);
  context.taxInflationRate = inflation.rate;
  context.taxInflationFactor = inflation.factor;
  context.taxInflationBaseYear = inflation.baseYear;
  if (facts.capitalLossCarryforward) context.capitalLossCarryforward = facts.capitalLossCarryforward;
  if (facts.stateCapitalLossCarryforward) context.stateCapitalLossCarryforward = facts.stateCapitalLossCarryforward;
  context.irmaaLookback = facts.irmaaLookback;
}

RetirementContributions withContributionsAdded(const RetirementContributions& base,
                                               const RetirementContributions& added) {
  RetirementContributions contributions = base;
  for (const auto& [userId, byType] : added) {
    for (const auto& [type, amount] : byType) contributions[userId][type] += amount;
  }
  return contributions;
}

bool isWithContributionsAdded(const RetirementContributions& contributions, const RetirementContributions& base,
                              const RetirementContributions& added) {
  auto entry = contributions.begin();
  const auto next = [&](const std::string& userId, const ContributionsByType& byType, const ContributionsByType* more) {
    if (entry == contributions.end() || entry->first != userId || !isWithAdded(entry->second, byType, more)) {
      return false;
    }
    ++entry;
    return true;
  };
  for (const auto& [userId, byType] : base) {
    if (!next(userId, byType, added.find(userId))) return false;
  }
  const ContributionsByType none;
  for (const auto& [userId, byType] : added) {
    // A user with nothing added is not added either.
    if (!base.contains(userId) && !byType.empty() && !next(userId, none, &byType)) return false;
  }
  return entry == contributions.end();
}

bool contributionsHold(const std::optional<RetirementContributions>& contributions, const RetirementContributions& base,
                       const RetirementContributions* added) {
  if (!added) return !contributions;
  return contributions && isWithContributionsAdded(*contributions, base, *added);
}

bool sameApartFromContributions(const TaxYearContextFacts& a, const TaxYearContextFacts& b) {
  // Runs under random inflation differ in the factor: compared first.
  return a.taxInflationFactor == b.taxInflationFactor && a.year == b.year && a.irmaaLookback == b.irmaaLookback &&
         a.capitalLossCarryforward == b.capitalLossCarryforward &&
         a.stateCapitalLossCarryforward == b.stateCapitalLossCarryforward && a.taxInflationRate == b.taxInflationRate &&
         a.taxInflationBaseYear == b.taxInflationBaseYear;
}

TaxInflation taxInflationForYear(const TaxContext& base, const TaxYearContextFacts& facts) {
  return {.rate = facts.taxInflationRate.value_or(base.taxInflationRate),
          .factor = facts.taxInflationFactor ? facts.taxInflationFactor : base.taxInflationFactor,
          .baseYear = facts.taxInflationBaseYear ? facts.taxInflationBaseYear : base.taxInflationBaseYear};
}

TaxFilingStatus filingStatusForHousehold(const std::optional<UserAccountContext>& household, TaxFilingStatus status) {
  if (household && household->users.size() == 1 && status == TaxFilingStatus::marriedFilingJointly) {
    return TaxFilingStatus::single;
  }
  return status;
}

TaxFilingStatusSet filingStatusesReadBy(const TaxContext& context) {
  return withLookback(context.filingStatus, context.irmaaLookback);
}

TaxFilingStatusSet filingStatusesReadInYear(const TaxContext& base, const TaxYearContextFacts& facts,
                                            const std::optional<UserAccountContext>& household) {
  const TaxFilingStatus status =
      filingStatusForHousehold(household ? household : base.userAccountContext, base.filingStatus);
  return withLookback(status, facts.irmaaLookback);
}

}  // namespace kestrova::engine
