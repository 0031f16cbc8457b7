/*
 * Checks the allocation override on a state with two kinds of investment account. The fixture
 * builds that state before each test, with a summary account at index 0 and a saving account at
 * index 1. One test passes no override and expects the same accounts back; the other passes one
 * and checks first what the rebuilt accounts have in common, then what each keeps or loses.
 */
#include "engine/simulation/state_with_allocation_override.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/runner/loop/runner_test_support.h"
#include "engine/state/casting.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

class StateWithAllocationOverrideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The values differ from what a rebuild would fill in by itself: an explicit basis of 0.0
    // rather than none, monthly rather than quarterly, and a prior year-end balance that has to
    // disappear.
    state = testing::stateOf(R"({"investmentAccounts": [
        {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 200000.0, "costBasis": 0.0,
         "costBasisIsExplicit": true,
         "owners": ["u1"], "reinvestDividends": false, "priorYearEndBalance": 180000.0, "defaultFrequency": "monthly",
         "allocation": {"bond": 0.3, "stock": 0.7}}]})",
                             DateTime::utc(2026, 1, 1));
    // An account of another kind: a cash account among the investment accounts.
    SavingAccount hsa =
        SavingAccount::withType(InvestmentAccountType::healthSavingsAccount, "hsa", "HSA", {"u2"}, 8000.0);
    // Goes in after the parsed account, and the checks by index below rely on that order.
    state.investmentAccounts.push_back(std::make_shared<const SavingAccount>(hsa));
  }

  CurrentFinancialState state = CurrentFinancialState::empty(DateTime::utc(2026, 1, 1));
};

TEST_F(StateWithAllocationOverrideTest, WithoutAnOverrideTheStateIsUnchanged) {
  const CurrentFinancialState same = withInvestmentAllocationOverride(state, std::nullopt);
  // Compares pointers, so it passes only if the very same account objects come back, not equal
  // copies.
  EXPECT_EQ(same.investmentAccounts, state.investmentAccounts);
}

TEST_F(StateWithAllocationOverrideTest, RebuildsEveryAccountFromItsBalanceWithTheOverride) {
  // The bond fraction of 0 exercises the skipped kind, while stock and cash still add up to 1.
  const CurrentFinancialState overridden = withInvestmentAllocationOverride(
      state, SimulationInvestmentAllocationOverride{.stock = 0.6, .bond = 0, .cash = 0.4});
  ASSERT_EQ(overridden.investmentAccounts.size(), 2u);
  for (const auto& account : overridden.investmentAccounts) {
    const auto summary = dynCast<InvestmentSummaryAccount>(account);
    // Stops the test here on a failed cast, since the lines below dereference the result.
    ASSERT_NE(summary, nullptr) << account->id;
    // Stock first, then cash; no bond holding at a fraction of 0.
    ASSERT_EQ(summary->allocation.percentages().size(), 2u) << account->id;
    EXPECT_EQ(summary->allocation.percentages().begin()->first, EntityType::stock) << account->id;
    // Exact comparison of doubles: the fractions have to arrive without being rescaled or rounded.
    EXPECT_EQ(summary->allocation.getPercentage(EntityType::stock), 0.6) << account->id;
    EXPECT_EQ(summary->allocation.getPercentage(EntityType::cash), 0.4) << account->id;
    EXPECT_EQ(summary->priorYearEndBalance, std::nullopt) << account->id;
  }
  // The account is owned by `overridden`, so the reference stays good for the rest of the test.
  const auto& brokerage = *dynCast<InvestmentSummaryAccount>(overridden.investmentAccounts[0]);
  EXPECT_EQ(brokerage.id, "brokerage");
  EXPECT_EQ(brokerage.name, "Brokerage");
  EXPECT_EQ(brokerage.type, InvestmentAccountType::taxableInvestment);
  EXPECT_EQ(brokerage.ownerIds, std::vector<std::string>{"u1"});
  EXPECT_EQ(brokerage.totalBalance(), 200000.0);
  EXPECT_FALSE(brokerage.reinvestDividends);
  // A basis of 0.0 is a held value and must not turn into an absent one.
  EXPECT_EQ(brokerage.costBasis(), 0.0);
  EXPECT_TRUE(brokerage.costBasisIsExplicit);
  EXPECT_EQ(brokerage.defaultFrequency(), Frequency::monthly);

  const auto& hsa = *dynCast<InvestmentSummaryAccount>(overridden.investmentAccounts[1]);
  EXPECT_EQ(hsa.id, "hsa");
  EXPECT_EQ(hsa.type, InvestmentAccountType::healthSavingsAccount);
  EXPECT_EQ(hsa.totalBalance(), 8000.0);
  // The saving account fails the cast to a summary account during the rebuild, so no basis is
  // carried over.
  EXPECT_EQ(hsa.costBasis(), std::nullopt);
  EXPECT_FALSE(hsa.costBasisIsExplicit);
  EXPECT_EQ(hsa.defaultFrequency(), Frequency::quarterly);
}

}  // namespace
}  // namespace kestrova::engine
