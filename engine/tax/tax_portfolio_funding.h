#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/ordered_map.h"
#include "engine/plan/expense_withdrawal_policy.h"
#include "engine/plan/withdrawal_rule.h"
#include "engine/runner/account_tables.h"
#include "engine/runner/retirement_withdrawal_gate.h"
#include "engine/state/entity.h"
#include "engine/state/entity_account_resolver.h"
#include "engine/state/income_type.h"
#include "engine/tax/tax_processor_manager.h"

namespace kestrova::engine {

// Pays a year's tax out of the household's cash by the plan's withdrawal policy.
class TaxPortfolioFunding {
public:
  TaxPortfolioFunding(const ExpenseWithdrawalPolicy& policy, const AccountTables& accounts,
                      EntityAccountResolver& resolver, const RetirementWithdrawalGate& gate);

  // Takes `amount` from cash by the policy's rule for `expenseType`, around the retirement
  // accounts the gate keeps closed, which serve last when they are last-resort accounts: each
  // take goes through `withdraw`, which lowers the entity's value in `entities` and returns what
  // it moved. A cash draw from a
  // tax-deferred account adds its distribution income to `periodDerived` when given. Throws
  // InsufficientFundsError when more than 0.01 stays unpaid.
  void deductTaxesFromPortfolio(OrderedMap<std::string, EntityPtr>& entities,
                                OrderedMap<std::string, double>& costBasis, const DateTime& time, double amount,
                                const TaxCashMove& withdraw, std::vector<EntityPtr>* periodDerived,
                                ExpenseType expenseType = ExpenseType::customExpense);

  // The cash entity that receives a refund under `rule`: the strategy's first plain-deposit
  // cash, then a plain-deposit preferred id, then the first depositable cash; none without one.
  std::optional<std::string> findCashEntityId(const OrderedMap<std::string, EntityPtr>& entities,
                                              const WithdrawalRule& rule, const DateTime& time);

private:
  class Call;

  const ExpenseWithdrawalPolicy& policy_;
  const AccountTables& accounts_;
  EntityAccountResolver& resolver_;
  const RetirementWithdrawalGate& gate_;
};

}  // namespace kestrova::engine
