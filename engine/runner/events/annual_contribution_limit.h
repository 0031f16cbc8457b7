#pragma once

#include <cstdint>
#include <optional>

#include "engine/runner/state/contribution_target.h"
#include "engine/runner/state/owner_numbering.h"
#include "engine/state/investment_account.h"
#include "engine/tax/retirement_contribution_type.h"

namespace kestrova::engine {

class RunContext;

// What may go into a limited plan now, and what the limit turns away.
struct ContributionAllowance {
  double allowed = 0;
  double overflow = 0;
};

// A traditional 401(k) with exactly one current owner is limited; IRAs, Roth and other employer
// plans and joint accounts never are. Null for a null account; remembered until the household's
// next transition, and valid until then.
const ContributionTarget* cappedContributionTargetFor(RunContext& run, const InvestmentAccount* account);
// Splits `requested` (negative counts as 0) into what the year's room allows and the rest. The
// room is the limit less what the tax context and the run already hold for the year.
ContributionAllowance applyAnnualContributionLimit(RunContext& run, const ContributionTarget& target, int64_t year,
                                                   double requested);
// The limit from the year's tax rules for the owner's age at the end of the year; none with a
// calculator that has no rule packs or for somebody who is not in the year's household.
std::optional<double> resolveContributionLimit(RunContext& run, const ContributionTarget& target, int64_t year);
// Counts a traditional 401(k) contribution toward the year; 0.01 or less is ignored.
void recordRetirementContribution(RunContext& run, OwnerNumber owner, int64_t year, double amount);

}  // namespace kestrova::engine
