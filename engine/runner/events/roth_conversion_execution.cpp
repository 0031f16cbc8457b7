#include "engine/runner/events/roth_conversion_execution.h"

#include <memory>
#include <string>

#include "engine/runner/events/cash_investment.h"
#include "engine/runner/events/roth_conversion_amounts.h"
#include "engine/runner/run/run_context.h"
#include "engine/state/investment_account_type.h"

namespace kestrova::engine {
namespace {

constexpr double tolerance = 0.01;

bool isConvertibleSource(InvestmentAccountType type) {
  return type == InvestmentAccountType::traditionalIRA || type == InvestmentAccountType::traditional401k ||
         type == InvestmentAccountType::traditional403b || type == InvestmentAccountType::traditional457b;
}

const InvestmentAccountPtr* investmentAccount(RunContext& run, const std::string& id) {
  return run.accounts().investmentAccountsById.find(id);
}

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
  ValidatedRothConversion conversion;
  for (const std::string& id : strategy.sourceAccountIds) {
    const InvestmentAccountPtr* source = investmentAccount(run, id);
    if (source == nullptr || !isConvertibleSource((*source)->type)) return std::nullopt;
    conversion.sourceAccounts.push_back(*source);
  }
  if (conversion.sourceAccounts.empty()) return std::nullopt;
  const InvestmentAccountPtr* destination = investmentAccount(run, strategy.destinationAccountId);
  if (destination == nullptr || (*destination)->type != InvestmentAccountType::rothIRA) return std::nullopt;
  conversion.rothTargets = presentTargets(run, state, strategy.destinationAccountId);
  if (conversion.rothTargets.empty()) return std::nullopt;
  return conversion;
}

}  // namespace kestrova::engine
