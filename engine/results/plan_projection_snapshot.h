#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/period.h"
#include "engine/state/expense.h"
#include "engine/state/financial_snapshot.h"
#include "engine/state/income.h"

namespace kestrova::engine {

// The full record of one projected period: balances at its end, the entities derived during
// it, its tax results, cash flow, net-worth change and the assumptions in force.
struct PlanProjectionSnapshot {
  Period period;
  FinancialSnapshot projectedSnapshot;
  std::vector<std::shared_ptr<const Income>> projectedIncomes;    // always empty
  std::vector<std::shared_ptr<const Expense>> projectedExpenses;  // always empty
  std::vector<EntityPtr> derivedEntities;
  std::vector<EntityPtr> taxEntities;
  // The dividends and interest among the derived entities.
  std::vector<EntityPtr> investmentIncomeEntities;
  // The capital gains among the derived entities.
  std::vector<EntityPtr> capitalGainEntities;
  double netCashFlow = 0;
  double netWorthChange = 0;
  std::string notes;
  // Every entity of the run at the period end.
  std::vector<EntityPtr> endingEntities;
  std::vector<FinancialAssumption> assumptions;

  // "Projection snapshot for <year of the period start>".
  static std::string notesFor(const Period& period);

  // The sum of the ending entities' values, debts counted negatively.
  double totalNetWorth() const;
  // The same in start-of-run money.
  double totalNetWorthInflationAdjusted() const;

  // The compact form with counts and totals.
  Json toJson() const;
  // The full form with entity lists.
  Json toDetailsJson() const;
  std::string toString() const;
};

}  // namespace kestrova::engine
