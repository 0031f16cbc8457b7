/*
 * Checks that the copies made for a worker equal their originals in content but not in identity.
 * One state and one plan are parsed from JSON and copied; equal JSON shows that no value was lost,
 * and differing pointers, slot by slot, show that the objects are separate. Both halves are
 * needed, since a plain copy would pass the first and an unrelated object the second.
 */
#include "engine/simulation/worker_own_copies.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/runner/loop/runner_test_support.h"

namespace kestrova::engine {
namespace {

using testing::planOf;
using testing::stateOf;

TEST(WorkerOwnCopiesTest, CopiesEqualTheirOriginalsAndShareNoFlowAccountHoldingAssetOrDebt) {
  // Each list that is copied has at least one entry here, because the pointer check passes
  // trivially on an empty list.
  const CurrentFinancialState state = stateOf(R"({
    "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 4000.0, "owners": ["a"]}],
    "investmentAccounts": [
      {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 200000.0, "costBasis": 150000.0,
       "allocation": {"stock": 0.7, "bond": 0.3}},
      {"id": "savings", "name": "Savings", "type": "cash", "balance": 900.0, "allocation": {"cash": 1.0}}],
    "assets": [{"id": "home", "name": "Home", "type": "house", "value": 500000.0, "purchaseDate": 1433116800000,
                "purchasePrice": 400000.0,
                "loan": {"principal": 300000.0, "currentBalance": 200000.0, "annualInterestRate": 0.04,
                         "termMonths": 360, "startDate": 1433116800000}}],
    "debts": [{"id": "card", "name": "Card", "type": "creditCard", "value": 3000.0, "originalPrincipal": 5000.0,
               "currentBalance": 3000.0, "interestRate": 0.22, "monthlyPayment": 150.0}]})",
                                              DateTime::utc(2030, 1, 1));
  const FinancialPlan plan = planOf(2030, 2034, Json::parse(R"({
    "incomes": [{"id": "pension", "name": "Pension", "type": "pension", "annualAmount": 24000.0, "frequency": "monthly"}],
    "expenses": [{"id": "living", "name": "Living", "type": "livingExpense", "annualAmount": 60000.0,
                  "frequency": "monthly"}]})"));

  const CurrentFinancialState stateCopy = workerOwnCopy(state);
  EXPECT_EQ(stateCopy.toJson(), state.toJson());
  EXPECT_EQ(stateCopy.currentDate, state.currentDate);
  // Compares addresses at equal positions. A failed ASSERT leaves only this lambda, not the test,
  // so the later checks still run.
  const auto noneShared = [](const auto& copies, const auto& originals) {
    ASSERT_EQ(copies.size(), originals.size());
    for (size_t i = 0; i < copies.size(); ++i) EXPECT_NE(copies[i], originals[i]) << i;
  };
  noneShared(stateCopy.cashAccounts, state.cashAccounts);
  noneShared(stateCopy.investmentAccounts, state.investmentAccounts);
  // Guards the loop below: without holdings, it would compare nothing and still pass.
  ASSERT_EQ(state.investmentAccounts.front()->entities.size(), 2u) << "a stock and a bond holding";
  for (size_t i = 0; i < state.investmentAccounts.size(); ++i) {
    noneShared(stateCopy.investmentAccounts[i]->entities, state.investmentAccounts[i]->entities);
    // The copy has to keep the concrete kind of account, which a copy made through the base type
    // would lose.
    EXPECT_EQ(stateCopy.investmentAccounts[i]->kind(), state.investmentAccounts[i]->kind());
  }
  noneShared(stateCopy.assets, state.assets);
  noneShared(stateCopy.debts, state.debts);

  const FinancialPlan planCopy = workerOwnCopy(plan);
  EXPECT_EQ(planCopy.toJson(), plan.toJson());
  noneShared(planCopy.incomes, plan.incomes);
  noneShared(planCopy.expenses, plan.expenses);
  // Also fails if both are null, so the plan has to hold a tax policy for this to pass.
  EXPECT_NE(planCopy.taxPolicy, plan.taxPolicy);
}

}  // namespace
}  // namespace kestrova::engine
