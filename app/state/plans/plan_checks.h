#pragma once

#include <optional>

#include "app/data/snapshot_totals.h"
#include "app/shaping/verdict.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/financial_snapshot.h"
#include "engine/state/user_account_context.h"

// Judgements about a plan and the household that the new-plan dialog, the dashboard and the
// cash-flow page show. Pure.
namespace kestrova::app {

// Assets are the cash balances, the investment accounts' totals and the assets' values;
// liabilities the debts' balances and the assets' loans.
SnapshotTotals calculateSnapshotTotals(const engine::FinancialSnapshot& snapshot);

// The first year, from the plan's start to its end, whose income (the effective incomes active
// that year, as entered) falls short of its spending: the portfolio covers the gap from then
// on. None for a plan without expenses or one that ends before it starts.
std::optional<Verdict> cashFlowCrossoverVerdict(const engine::FinancialPlan& plan);

// A household with at least one member and a recognised US state.
bool hasCompleteTaxProfile(const engine::UserAccountContext* household);

}  // namespace kestrova::app
