/*
 * Builds the tax context of one year from a base context, an optional household and the year's
 * facts. The household step comes first, since it settles residency and filing status; the year's
 * facts are then written over that copy. Other functions answer narrower questions, such as which
 * filing statuses a year reads, without building a context, and so must follow the same rules.
 */
#include "engine/tax/tax_year_context.h"

namespace kestrova::engine {
namespace {

TaxFilingStatusSet withLookback(TaxFilingStatus status, const std::optional<IrmaaLookback>& lookback) {
  const TaxFilingStatusSet statuses(status);
  return lookback ? statuses.with(lookback->filingStatus) : statuses;
}

}  // namespace

namespace tax_year_context_detail {

// Tells whether byType equals base plus added without building the sum. Order matters: base's
// types come first, then those found only in added. Base {A: 100} with added {A: 50, B: 20}
// matches {A: 150, B: 20}, but not the same entries reversed. Amounts must be exactly equal.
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
  // Entries left over in byType mean that it holds more than the sum.
  return entry == byType.end();
}

}  // namespace tax_year_context_detail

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
  // Must follow the household's assignment, because the status depends on the household finally in
  // force.
  context.filingStatus = filingStatusForHousehold(context.userAccountContext, base.filingStatus);
  return context;
}

// Most facts that are absent leave the context's value in place, so applying a second year to the
// same context would carry over values of the first. The lookback is replaced even when empty.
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

// Retirement contributions are not compared, so true does not mean that both facts give the same
// context.
bool sameApartFromContributions(const TaxYearContextFacts& a, const TaxYearContextFacts& b) {
  // Runs under random inflation differ in the factor: compared first.
  return a.taxInflationFactor == b.taxInflationFactor && a.year == b.year && a.irmaaLookback == b.irmaaLookback &&
         a.capitalLossCarryforward == b.capitalLossCarryforward &&
         a.stateCapitalLossCarryforward == b.stateCapitalLossCarryforward && a.taxInflationRate == b.taxInflationRate &&
         a.taxInflationBaseYear == b.taxInflationBaseYear;
}

// Rate, factor and base year fall back separately, so a year's own rate can be combined with the
// base's factor.
TaxInflation taxInflationForYear(const TaxContext& base, const TaxYearContextFacts& facts) {
  return {.rate = facts.taxInflationRate.value_or(base.taxInflationRate),
          .factor = facts.taxInflationFactor ? facts.taxInflationFactor : base.taxInflationFactor,
          .baseYear = facts.taxInflationBaseYear ? facts.taxInflationBaseYear : base.taxInflationBaseYear};
}

TaxFilingStatus filingStatusForHousehold(const std::optional<UserAccountContext>& household, TaxFilingStatus status) {
  // Only a household of exactly one user turns a joint status into single; with no household, or
  // none or several users, the status stays.
  if (household && household->users.size() == 1 && status == TaxFilingStatus::marriedFilingJointly) {
    return TaxFilingStatus::single;
  }
  return status;
}

TaxFilingStatusSet filingStatusesReadBy(const TaxContext& context) {
  return withLookback(context.filingStatus, context.irmaaLookback);
}

// Repeats the household choice and status rule of householdContextForYear, so a change there must
// be made here too.
TaxFilingStatusSet filingStatusesReadInYear(const TaxContext& base, const TaxYearContextFacts& facts,
                                            const std::optional<UserAccountContext>& household) {
  const TaxFilingStatus status =
      filingStatusForHousehold(household ? household : base.userAccountContext, base.filingStatus);
  return withLookback(status, facts.irmaaLookback);
}

}  // namespace kestrova::engine
