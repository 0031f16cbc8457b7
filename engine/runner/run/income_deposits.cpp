/*
 * Pays incomes into the run's cash and reports them for tax. An income event is turned into a
 * gross amount, the withheld part is recorded and taken off, the net is credited to cash, and the
 * gross goes to the tax processor as a taxable flow. Every credit passes through one rule that
 * tries preferred cash, a proportional split or the first cash open to deposits, and opens the
 * income pool when there is none. Balances live in the state's entities, and interest is brought
 * up to the deposit's time before a balance changes.
 */
#include "engine/runner/run/income_deposits.h"
#include "engine/runner/run/entity_bookkeeping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/runner/run/cash_interest.h"
#include "engine/runner/run/occurrence_amounts.h"
#include "engine/runner/run/period_derived.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/state/deposit_cash_targets.h"
#include "engine/state/basic_entity.h"
#include "engine/tax/taxable_flow.h"
#include "engine/tax/taxable_record.h"

namespace kestrova::engine {

namespace {

// Compared with absolute amounts, so a rounding remainder such as 1e-12 is neither paid nor
// recorded.
constexpr double closeToZero = 1e-9;

// `handle` holds cash: every caller found it among the cash entries.
void depositInto(RunContext& run, RunState& state, EntityHandle handle, const DateTime& time, double amount) {
  // Leaves before the interest step, so an empty share does not touch the entry at all.
  if (amount <= 0) return;
  // Interest up to the deposit is credited on the old balance.
  advanceCashEntityTo(run, state, handle, time);
  // The balance is read only now, after the interest was credited; a value read earlier would
  // overwrite that interest.
  state.entities.setValue(handle, state.entities.value(handle) + amount);
}

// Shares in proportion to the balances, an overdrawn balance counting as none, so that the shares
// add up to the amount; the last target with a share takes what rounding left over. The targets
// are cash entries.
void depositProportionally(RunContext& run, RunState& state, const std::vector<EntityHandle>& targets,
                           const DateTime& time, double amount) {
  // All interest is credited before any weight is read, so the shares compare balances as of the
  // same moment.
  for (const EntityHandle handle : targets) advanceCashEntityTo(run, state, handle, time);
  std::vector<double> weights;
  double total = 0.0;
  for (const EntityHandle handle : targets) {
    // Weights stay in the order of the targets, one for each. Balances of -100, 300 and 0 give
    // weights 0, 300 and 0, so the second target receives everything.
    total += weights.emplace_back(std::max(0.0, state.entities.value(handle)));
  }
  // With every balance empty or overdrawn there is nothing to be proportional to, and dividing by
  // the total would fail. The amount is split evenly: 300 over three targets is 100 each. The
  // caller has made sure there is at least one target.
  if (!(total > 0)) {
    const double each = amount / static_cast<double>(targets.size());
    for (const EntityHandle handle : targets) depositInto(run, state, handle, time, each);
    return;
  }
  // Steps back to the last target with a positive weight, which must exist because the total is
  // positive. For weights 200, 100 and 0 that is the second: the first gets 300 * 200 / 300 = 200,
  // and the second gets the remaining 100.
  size_t last = targets.size() - 1;
  while (!(weights[last] > 0)) --last;
  double shared = 0.0;
  for (size_t i = 0; i < last; ++i) {
    const double share = amount * weights[i] / total;
    depositInto(run, state, targets[i], time, share);
    shared += share;
  }
  depositInto(run, state, targets[last], time, amount - shared);
}

// creditCash, into the first of `preferredCash` the run holds as cash unless `split`: a rule's
// preferred ids as the set-up numbered them.
void creditCashByRule(RunContext& run, RunState& state, const DateTime& time, double amount, bool split,
                      std::span<const SetUpHandle> preferredCash) {
  // Also keeps an empty deposit from opening the pool further down.
  if (amount <= 0) return;
  if (!split) {
    for (const SetUpHandle& preferred : preferredCash) {
      // A preferred number is only a place: the run may no longer hold anything there, or may hold
      // something other than cash. Both cases move on to the next preference. Whether the cash
      // accepts plain deposits is not asked, so a retirement account's cash can be chosen by
      // naming it.
      const std::optional<EntityHandle> held = state.entities.heldAt(preferred);
      if (const std::optional<EntityHandle> handle = held ? state.entities.cashHandleAt(*held) : std::nullopt) {
        return depositInto(run, state, *handle, time, amount);
      }
    }
  }
  const std::vector<EntityHandle> targets = depositableCash(state.entities, run.entityAccountResolver());
  // Has to come before the two lines below, which divide by the number of targets or take the
  // first one.
  if (targets.empty()) return openIncomeCashPool(run, state, time, amount);
  if (split) return depositProportionally(run, state, targets, time, amount);
  depositInto(run, state, targets.front(), time, amount);
}

// The set-up's entry of `income`, which `event` pays; null for an income the set-up did not
// schedule.
const SetUpIncomes::Entry* setUpEntryOf(RunContext& run, const CheckPointEvent& event, const Income& income) {
  const FinancialPlanRunner& setup = run.setup();
  // A handle means something only within the numbering that issued it. An event numbered by
  // another table could hit a different income's entry, so it is treated as unscheduled.
  if (event.entityHandle.setUp != setup.entityHandles()) return nullptr;
  return setup.setUpIncomes().find(event.entityHandle.handle, income);
}

// Keeps the record of a payment already made and moves no money. When the state keeps yields as
// figures, the gross figure replaces both entities.
void appendPaidIncome(RunState& state, const CheckPointEvent& event, const Income& income, double gross, double net) {
  if (state.yieldsAsFigures) {
    keepPeriodIncome(state, income, gross);
    return;
  }
  // Shares the event's own entity when it is this income; otherwise a copy is made, because the
  // derived entities need a source they can own.
  const EntityPtr source = event.entity.get() == &income ? event.entity : std::make_shared<Income>(income);
  // Keeps the income's id but carries the gross, dated from the start of the window to the
  // payment.
  state.periodDerived.push_back(std::make_shared<Income>(income.copyWith({.value = gross,
                                                                          .generatedFrom = source,
                                                                          .frequency = Frequency::oneTime,
                                                                          .startDate = event.windowStart,
                                                                          .endDate = event.time})));
  if (!keepsDerivedDetails(state)) return;
  const BasicEntity deposit = BasicEntity::cash(income.id + "_cash_income", "Income deposit from " + income.name, net,
                                                Frequency::monthly, source);
  state.periodDerived.push_back(stampDerivedEntity(deposit, event.windowStart, event.time));
}

}  // namespace

// Both early returns come before any withholding, deposit or tax record, so an income that does
// not pay leaves no trace.
double handleIncomeEvent(RunContext& run, RunState& state, const CheckPointEvent& event, const Income& income,
                         std::optional<EntityHandle> source) {
  const SetUpIncomes::Entry* scheduled = setUpEntryOf(run, event, income);
  const int64_t year = run.yearOf(event.time);
  // A scheduled income answers from its set-up entry; any other asks the household's lifecycle
  // about the owner in that year.
  if (!(scheduled != nullptr ? scheduled->paysIn(year)
                             : run.setup().householdLifecycle().isOwnedIncomeActive(income.ownerId, year))) {
    return 0.0;
  }
  // A bucket adds up the occurrences of its window, others pay the single amount due at the
  // event's time. A monthly 1000 settled by quarter comes to 3000.
  const double gross = shouldAggregateRecurring(run.setup(), income.frequency(), event.frequency)
                           ? aggregatedIncomeAmount(run, income, event.windowStart, event.settledUntil())
                           : amountForIncomeOccurrence(run, income, event.time);
  if (std::abs(gross) < closeToZero) return 0.0;

  // Without a rate nothing is withheld. A gross of 1000 at 0.2 withholds 200 and pays 800; at a
  // rate of 1 the net is zero and no cash moves, yet the gross is still reported.
  const double withheld = gross * income.withholdingRate.value_or(0.0);
  if (std::abs(withheld) >= closeToZero) run.taxProcessorManager().recordWithholding(event.time, withheld);
  const double net = gross - withheld;
  creditCash(run, state, event.time, net, income.type);
  if (state.keepDetail) appendPaidIncome(state, event, income, gross, net);

  // Passed as a callable, so the strings are built only if they are asked for. It refers to
  // `income` and must not be kept beyond this call.
  const auto texts = [&income] {
    return TaxableRecordTexts{
        .id = income.id,
        .name = income.name,
        .generatedFromId = income.generatedFrom ? std::optional<std::string>(income.generatedFrom->id) : std::nullopt,
        .metadata = incomeRecordMetadata(income)};
  };
  // Copies the prepared flow, whose amount is then replaced by this payment's gross.
  TaxableFlow flow = scheduled != nullptr ? scheduled->flow : TaxableFlow::ofIncome(income, gross);
  flow.amount = gross;
  if (source) {
    // The slot belongs to this income's handle, so two incomes of one type with different owners
    // do not share a bucket.
    run.taxProcessorManager().consumeFlow(flow, event.time, texts, run.flowBucketSlots().income(*source));
  } else {
    run.taxProcessorManager().consumeFlow(flow, event.time, texts);
  }
  return net;
}

void creditCash(RunContext& run, RunState& state, const DateTime& time, double amount) {
  creditCashByRule(run, state, time, amount, false, {});
}

void creditCash(RunContext& run, RunState& state, const DateTime& time, double amount, IncomeType type) {
  creditCashByRule(run, state, time, amount, run.setup().depositRuleFor(type).allowSplitProportionally,
                   run.setup().preferredCashHandlesFor(type));
}

// The pool has one fixed handle, so inserting replaces its former balance instead of adding to it.
// Listing the handle as runtime cash lets the run's cash total include it, and the valuation time
// is set to the opening.
void openIncomeCashPool(RunContext& run, RunState& state, const DateTime& time, double value) {
  const EntityHandle handle = state.entities.insertOrAssign(
      state.entities.handles().incomeCashPool(),
      std::make_shared<BasicEntity>(BasicEntity::cash(incomeCashPoolId, "Income Cash Pool", value)));
  run.runtimeCash().insert(handle);
  state.entities.setLastValued(handle, time);
}

}  // namespace kestrova::engine
