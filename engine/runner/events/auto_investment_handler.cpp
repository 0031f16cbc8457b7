/*
 * Moves cash from one source entry into a target account's holdings when an auto-investment event
 * fires, and works out what a fixed-amount rule asks for. The request is cut first by the
 * contribution limit, if the target account has a capped contribution target, and then by the cash
 * free in the source. What the limit turned away is tried again against the owner's single taxable
 * account, with the free cash worked out afresh. Contributions booked on the run context shrink
 * the room that later events find, and the overflow account is cached there by owner.
 */
#include "engine/runner/events/auto_investment_handler.h"

#include <algorithm>
#include <memory>

#include "engine/plan/cash_policy_evaluation.h"
#include "engine/runner/events/annual_contribution_limit.h"
#include "engine/runner/events/cash_investment.h"
#include "engine/runner/events/cash_policy_execution.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/occurrence_amounts.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/setup/auto_investment_route.h"
#include "engine/runner/state/basic_entity_of_type.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// Amounts within a cent of zero are not moved.
constexpr double tolerance = 0.01;

// The plan's own rules read the amounts the set-up prepared or the run kept; the others are
// worked out.
double amountForFixedAutoInvestmentOccurrence(RunContext& run, const FixedAmountAutoInvestment& rule,
                                              const DateTime& occurrence) {
  return run.annualAmounts().amountOf(rule, run.yearOf(occurrence), [&run, &rule, &occurrence] {
    return growthAdjustedAnnualAmount(run, AnnualAmountTerms::of(rule), occurrence);
  });
}

}  // namespace

double fixedAutoInvestmentRequestedAmount(RunContext& run, const FixedAmountAutoInvestment& rule,
                                          const DateTime& bucketEnd, const DateTime& windowStart) {
  // Without aggregation the event stands for a single occurrence dated at bucketEnd, and
  // windowStart is not read.
  if (!shouldAggregateRecurring(run.setup(), rule.frequency, run.setup().scheduledFrequencyFor(rule.frequency))) {
    return amountForFixedAutoInvestmentOccurrence(run, rule, bucketEnd);
  }
  double total = 0.0;
  // Each occurrence is priced for its own year, so a window over New Year mixes two amounts: at 3%
  // growth, one month at 500 and two at 515 come to 1,530.
  for (const DateTime& occurrence :
       occurrenceTimesInWindow(effectiveRecurringAnchor(run.setup().plan().startDate, rule.startDate), rule.endDate,
                               rule.frequency, eventtag::autoInvestment, windowStart, bucketEnd)) {
    total += amountForFixedAutoInvestmentOccurrence(run, rule, occurrence);
  }
  return total;
}

std::pair<double, double> handleAutoInvestmentEvent(RunContext& run, RunState& state, const AutoInvestmentEvent& event,
                                                    double requestedAmount) {
  const AutoInvestment& rule = *event.investment;
  // The negated comparison also turns away NaN, and a request of exactly 0.01 does not pass.
  if (!(requestedAmount > tolerance)) return {0.0, 0.0};
  // The plan's own rules were routed by the set-up; any other is routed by its ids here.
  const AutoInvestmentRoute* planned = run.setup().autoInvestmentRouteFor(rule);
  const AutoInvestmentRoute route = planned != nullptr ? *planned
                                                       : routeAutoInvestment(rule, run.setup().autoInvestmentTargets(),
                                                                             run.accounts(), &state.entities.handles());
  const std::vector<AutoInvestmentTarget>* targets = route.targets;
  if (targets == nullptr || !hasPresentTarget(state, *targets)) return {0.0, 0.0};
  const std::optional<EntityHandle> source = state.entities.heldAt(route.source);
  // The source may have left the run or may not be cash; both end here, before any contribution
  // room or balance is touched.
  if (!source || basicEntityOfType(&state.entities.fields(*source), EntityType::cash) == nullptr) return {0.0, 0.0};
  const double sourceValueBefore = state.entities.value(*source);

  const int64_t year = run.yearOf(event.time.toUtc());
  // A null contribution target means that the whole request is allowed, nothing overflows and
  // nothing is recorded afterwards.
  const ContributionTarget* contribution = cappedContributionTargetFor(run, route.targetAccount);
  const ContributionAllowance allowance = contribution
                                              ? applyAnnualContributionLimit(run, *contribution, year, requestedAmount)
                                              : ContributionAllowance{requestedAmount, 0.0};
  const double available = availableCashForAutoInvestment(run, state, event.time, year, *source);
  if (!(available > tolerance)) return {0.0, 0.0};

  const double invested =
      transferCashToTargets(state, targets, event.time, std::min(allowance.allowed, available), *source);
  double overflowInvested = 0.0;
  // Only what the limit turned away is redirected; a request cut short by lack of cash is not.
  if (contribution && allowance.overflow > tolerance) {
    if (const std::optional<NumberedAccount>& overflowAccount = overflowTaxableAccountFor(run, contribution->owner)) {
      const double stillAvailable = availableCashForAutoInvestment(run, state, event.time, year, *source);
      overflowInvested = transferCashToTargets(state, run.setup().autoInvestmentTargetsAt(overflowAccount->place),
                                               event.time, std::min(allowance.overflow, stillAvailable), *source);
    }
  }
  // The sum is tested, so a full limit with 0 invested and 4,000 of overflow still counts. Only
  // the target's part is recorded, because overflow uses up no contribution room.
  if (invested + overflowInvested > tolerance) {
    if (contribution) recordRetirementContribution(run, contribution->owner, year, invested);
    return {overflowInvested, invested};
  }
  // Skipping the write when the value is equal leaves an untouched source entry as it was.
  if (state.entities.value(*source) != sourceValueBefore) state.entities.setValue(*source, sourceValueBefore);
  return {0.0, 0.0};
}

double availableCashForAutoInvestment(RunContext& run, const RunState& state, const DateTime& time, int64_t year,
                                      EntityHandle source) {
  std::optional<double> minimumTotalCash = run.setup().withdrawalPolicy().minimumTotalCash;
  if (run.setup().cashPolicyActive()) {
    const double retained = evaluateCashPolicy(run, state, time, CashPolicyPhase::retention).restoreTarget;
    // Once the policy is active an unset minimum counts as 0; otherwise it stays unset.
    minimumTotalCash = std::max(minimumTotalCash.value_or(0.0), retained);
  }
  return availableSourceCash(run, state, source, minimumTotalCash, autoInvestmentTaxReserve(run, year));
}

const std::optional<NumberedAccount>& overflowTaxableAccountFor(RunContext& run, OwnerNumber owner) {
  auto& cache = run.overflowAccountByOwner();
  // An owner found to have no account is a hit as well, so the search is not repeated for them.
  if (const auto cached = cache.find(owner); cached != cache.end()) return cached->second;
  // Worked out once per owner while the owners stand.
  std::vector<NumberedAccount> owned;
  std::vector<NumberedAccount> ownerless;
  for (const auto& [accountId, account] : run.accounts().investmentAccountsById) {
    if (account->type != InvestmentAccountType::taxableInvestment) continue;
    const NumberedAccount numbered = HoldingAccounts::numbered(run.accounts(), *account);
    const std::vector<AutoInvestmentTarget>* targets = run.setup().autoInvestmentTargetsAt(numbered.place);
    // An account with no targets could not take the overflow, so it does not count against there
    // being exactly one.
    if (targets == nullptr || targets->empty()) continue;
    const AccountOwnership::Owners& owners = run.accountOwnership().ownersAt(numbered.place);
    // An account that only other people own lands in neither list and is never a fallback.
    if (std::find(owners.begin(), owners.end(), owner) != owners.end()) owned.push_back(numbered);
    if (owners.empty()) ownerless.push_back(numbered);
  }
  // Ownerless accounts count only when the owner has none: an owner with two gets no account, even
  // if a single ownerless one exists.
  const std::vector<NumberedAccount>& candidates = owned.empty() ? ownerless : owned;
  std::optional<NumberedAccount> account;
  if (candidates.size() == 1) account = candidates.front();
  return cache.insert_or_assign(owner, std::move(account)).first->second;
}

}  // namespace kestrova::engine
