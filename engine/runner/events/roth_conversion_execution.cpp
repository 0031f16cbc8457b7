/*
 * Carries out a year's Roth conversion: picks the active strategy, validates it, has its amount
 * computed, then draws on the sources in turn and deposits the sum once. Validation combines the
 * route fixed at set-up with the holdings present in the state now, so its result belongs to the
 * moment it was made.
 */
#include "engine/runner/events/roth_conversion_execution.h"

#include <memory>
#include <optional>

#include "engine/runner/events/cash_investment.h"
#include "engine/runner/events/roth_conversion_amounts.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/setup/roth_conversion_route.h"
#include "engine/runner/setup/unrouted_rule_error.h"

namespace kestrova::engine {
namespace {

// One cent: an amount, remainder or draw of this size or less counts as nothing.
constexpr double tolerance = 0.01;

// The first strategy active in `year`, in plan order; null when none is.
const RothConversionStrategy* activeStrategy(const RothConversionEvent& event, int64_t year) {
  for (const auto& strategy : event.strategies) {
    if (strategy->isActiveInYear(year)) return strategy.get();
  }
  return nullptr;
}

}  // namespace

void handleRothConversionEvent(RunContext& run, RunState& state, const RothConversionEvent& event) {
  const int64_t year = event.time.toUtc().year();
  const RothConversionStrategy* strategy = activeStrategy(event, year);
  if (strategy == nullptr) return;
  const std::optional<ValidatedRothConversion> conversion = validateRothConversion(run, state, *strategy);
  if (!conversion) return;
  const double amount = computeRothConversionAmount(run, state, event.time, *strategy, *conversion).amount;
  if (amount <= tolerance) return;

  double remaining = amount;
  double converted = 0.0;
  for (const InvestmentAccountPtr& source : conversion->sourceAccounts) {
    if (remaining <= tolerance) break;
    // May yield less than asked. For 4,000 from sources of 3,000 and 2,000, the first gives 3,000
    // and the second the remaining 1,000.
    const double taken = withdrawFromAccountForConversion(run, state, *source, event.time, remaining);
    if (taken <= tolerance) continue;
    remaining -= taken;
    converted += taken;
  }
  if (converted > tolerance) {
    depositIntoRothAccount(state, event.time, conversion->rothTargets.list(), converted);
  }
}

std::optional<ValidatedRothConversion> validateRothConversion(RunContext& run, const RunState& state,
                                                              const RothConversionStrategy& strategy) {
  const RothConversionRoute* route = run.setup().rothConversionRouteFor(strategy);
  // No route means the strategy was not part of the set-up, which is an error; a route that does
  // not convert is a normal outcome.
  if (route == nullptr) {
    throw UnroutedRuleError("The run's set-up did not route the Roth conversion strategy " + strategy.strategyId);
  }
  if (!route->converts()) return std::nullopt;
  ValidatedRothConversion conversion{
      .sourceAccounts = route->sourceAccounts,
      .rothTargets = presentTargets(state, run.setup().autoInvestmentTargetsAt(route->destinationPlace)),
  };
  if (conversion.rothTargets.empty()) return std::nullopt;
  return conversion;
}

}  // namespace kestrova::engine
