#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/state/tax_filing_status.h"
#include "engine/state/tax_filing_status_set.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/capital_loss_carryforward.h"
#include "engine/tax/tax_context.h"

namespace kestrova::engine {

// What one tax year's context takes from the years before it and from the run's assumptions;
// the year's household comes apart, as a plan's set-up fixes it for each year. A field left empty
// keeps the base context's value, except the look-back, which is exactly the one given.
struct TaxYearContextFacts {
  int64_t year = 0;
  std::optional<IrmaaLookback> irmaaLookback;
  std::optional<CapitalLossCarryforward> capitalLossCarryforward;
  std::optional<StateCapitalLossCarryforward> stateCapitalLossCarryforward;
  std::optional<RetirementContributions> retirementContributions;
  std::optional<double> taxInflationRate;
  std::optional<double> taxInflationFactor;
  std::optional<int64_t> taxInflationBaseYear;

  bool operator==(const TaxYearContextFacts&) const = default;
};

// `base` for the year of `facts`, with its residency normalized, the year's `household` (none
// keeps the base's) and that household's filing status.
TaxContext taxContextForYear(const TaxContext& base, const TaxYearContextFacts& facts,
                             const std::optional<UserAccountContext>& household = std::nullopt);
// The same in two steps: `base` for a year's `household` before any facts, which serves every
// year of that household, and then the facts on a copy of it. The household and the residency
// are copied once instead of twice.
TaxContext householdContextForYear(const TaxContext& base,
                                   const std::optional<UserAccountContext>& household = std::nullopt);
void applyYearFacts(TaxContext& householdContext, const TaxYearContextFacts& facts);

namespace tax_year_context_detail {

using ContributionsByType = RetirementContributions::value_type::second_type;

// Whether `byType` is `base` with `added` (none adds nothing) added, as withContributionsAdded
// adds it.
bool isWithAdded(const ContributionsByType& byType, const ContributionsByType& base, const ContributionsByType* added);

}  // namespace tax_year_context_detail

// `added` is what a run contributed in a year: user ids with their contributions by kind, in the
// order the users first contributed, found by `added.find(userId)` (null for a user without any).
// RetirementContributions is one; the runner keeps its own.

// `base` with `added` added user by user and kind by kind, a user or kind new to `base` after the
// others: the contributions of a year's facts, the base's and the run's of the year.
template <typename Added>
RetirementContributions withContributionsAdded(const RetirementContributions& base, const Added& added) {
  RetirementContributions contributions = base;
  for (const auto& [userId, byType] : added) {
    for (const auto& [type, amount] : byType) contributions[userId][type] += amount;
  }
  return contributions;
}

// Whether `contributions` is withContributionsAdded(base, added), found without making it: a run
// asks at every look-up of a year's calculator whether its facts still hold.
template <typename Added>
bool isWithContributionsAdded(const RetirementContributions& contributions, const RetirementContributions& base,
                              const Added& added) {
  using tax_year_context_detail::ContributionsByType;
  auto entry = contributions.begin();
  const auto next = [&](const std::string& userId, const ContributionsByType& byType, const ContributionsByType* more) {
    if (entry == contributions.end() || entry->first != userId ||
        !tax_year_context_detail::isWithAdded(entry->second, byType, more)) {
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

// Whether facts of `contributions` hold the contributions of a year in which the run added
// `added` (none: nothing) to `base`: withContributionsAdded(base, *added), or none at all.
template <typename Added>
bool contributionsHold(const std::optional<RetirementContributions>& contributions, const RetirementContributions& base,
                       const Added* added) {
  if (!added) return !contributions;
  return contributions && isWithContributionsAdded(*contributions, base, *added);
}

// Whether `a` and `b` agree in every fact but the contributions.
bool sameApartFromContributions(const TaxYearContextFacts& a, const TaxYearContextFacts& b);

// The inflation of taxContextForYear(base, facts): what the facts give, else the base's.
TaxInflation taxInflationForYear(const TaxContext& base, const TaxYearContextFacts& facts);

// The status a household files under: single for a one-member household whose status would be
// married filing jointly, else `status`.
TaxFilingStatus filingStatusForHousehold(const std::optional<UserAccountContext>& household, TaxFilingStatus status);

// The filing statuses whose rules a calculator of `context` reads: the context's own and its
// look-back's.
TaxFilingStatusSet filingStatusesReadBy(const TaxContext& context);
// filingStatusesReadBy(taxContextForYear(base, facts, household)), without making the context.
TaxFilingStatusSet filingStatusesReadInYear(const TaxContext& base, const TaxYearContextFacts& facts,
                                            const std::optional<UserAccountContext>& household = std::nullopt);

}  // namespace kestrova::engine
