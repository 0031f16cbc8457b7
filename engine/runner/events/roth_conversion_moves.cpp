#include "engine/runner/events/roth_conversion_moves.h"

#include <algorithm>

#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/withdrawal_rule.h"
#include "engine/runner/events/cash_investment.h"
#include "engine/runner/events/withdrawal_waterfall.h"
#include "engine/runner/run/cash_interest.h"
#include "engine/runner/run/entity_bookkeeping.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/state/holding_accounts.h"

namespace kestrova::engine {
namespace {

constexpr double tolerance = 0.01;

}  // namespace

double withdrawFromAccountForConversion(RunContext& run, RunState& state, const InvestmentAccount& account,
                                        const DateTime& time, double amount, ConversionTaxEffects taxEffects) {
  if (amount <= tolerance) return 0.0;
  const NumberedAccount numbered = HoldingAccounts::numbered(run.accounts(), account);
  const double before = accountBalance(run, numbered, state);
  const double take = std::min(amount, before);
  if (take <= tolerance) return 0.0;
  if (taxEffects == ConversionTaxEffects::ignore) {
    // The waterfall would report the interest of the cash it touches; a candidate's copy books it
    // silently first, after the balance is measured as the waterfall would measure it.
    const HoldingAccounts& accounts =
        run.holdingAccounts().withPlacesIn(state.entities, run.entityAccountResolver(), run.accounts().accountTypeById);
    for (const EntityHandle handle : state.entities.inOrder()) {
      if (accounts.isHeldIn(handle, numbered)) {
        advanceCashEntityTo(run, state, handle, time, InterestReporting::skip);
      }
    }
  }
  // A candidate's trial or copy drops its period's lists unread: it keeps no income or gain.
  const bool records = taxEffects == ConversionTaxEffects::record;
  // Made once: a policy holds lists, and candidates draw many times a year.
  static const ExpenseWithdrawalPolicy noPolicy;
  static const WithdrawalRule noRule;
  const double after =
      drawOnAccountAlone(run, state, time, take, noPolicy, noRule, numbered,
                         {.bypassRetirementAgeGate = true,
                          .booking = {.distribution = {.label = "Roth IRA Conversion", .sourceName = "rothConversion"},
                                      .recordTaxEffects = records,
                                      .retainPeriodDerived = records}});
  return std::clamp(before - after, 0.0, amount);
}

void depositIntoRothAccount(RunState& state, const DateTime& time, const std::vector<AutoInvestmentTarget>& targets,
                            double amount) {
  investIntoTargets(state, targets, time, amount);
}

}  // namespace kestrova::engine
