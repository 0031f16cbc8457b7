/*
 * Tests the grouping of accounts into buckets and the comparison of an answer's balances with
 * recorded ones. States are built from JSON text at one fixed date, and fourBuckets supplies both
 * sides of most comparisons, with a small shift on the recorded side.
 */
#include "app/state/solver/solver_current_financials_reconciliation.h"

#include <gtest/gtest.h>

#include "engine/base/numbers.h"
#include "engine/runner/loop/runner_test_support.h"

namespace kestrova::app {
namespace {

using engine::WithdrawalAccountBucket;

const engine::DateTime today = engine::DateTime::utc(2030, 1, 1);

// Accounts in every bucket, one balance per bucket raised by `extra`.
engine::CurrentFinancialState fourBuckets(double extra) {
  // The amounts are spliced into the JSON as text. The HSA keeps its fixed 40000, because the 401k
  // in the same bucket already carries `extra`; raising both would shift the tax-deferred bucket
  // twice.
  const auto money = [extra](double amount) { return engine::doubleText(amount + extra); };
  return engine::testing::stateOf(R"({"cashAccounts": [{"id": "c", "name": "Checking", "balance": )" + money(10000) +
                                      R"(}], "investmentAccounts": [
      {"id": "b", "name": "Brokerage", "type": "taxableInvestment", "balance": )" +
                                      money(50000) + R"(, "allocation": {"stock": 0.6, "bond": 0.4}},
      {"id": "k", "name": "401k", "type": "traditional401k", "balance": )" +
                                      money(60000) + R"(, "allocation": {"stock": 0.6, "bond": 0.4}},
      {"id": "h", "name": "HSA", "type": "healthSavingsAccount", "balance": 40000.0, "allocation": {"stock": 0.6, "bond": 0.4}},
      {"id": "r", "name": "Roth", "type": "rothIRA", "balance": )" +
                                      money(20000) + R"(, "allocation": {"stock": 0.6, "bond": 0.4}}]})",
                                  today);
}

TEST(SolverBalanceCompositionTest, GroupsAccountsByBucketInFixedOrder) {
  // The Roth account comes first in the input, yet cash must come first in the result. The money
  // market account is an investment account of type cash, so it has to land in the cash bucket.
  const auto composition = summarizeSolverBalances(engine::testing::stateOf(R"({"investmentAccounts": [
      {"id": "r", "name": "Roth", "type": "roth401k", "balance": 5000.0, "allocation": {"stock": 0.6, "bond": 0.4}},
      {"id": "m", "name": "Money market", "type": "cash", "balance": 700.0, "allocation": {"stock": 0.6, "bond": 0.4}},
      {"id": "e", "name": "529", "type": "educationSavings529", "balance": 300.0, "allocation": {"stock": 0.6, "bond": 0.4}}],
      "debts": [{"id": "d", "name": "Loan", "value": 1000}]})",
                                                                            today));

  ASSERT_EQ(composition.buckets.size(), 2u);
  EXPECT_EQ(composition.buckets[0].bucket, WithdrawalAccountBucket::cash);
  EXPECT_DOUBLE_EQ(composition.buckets[0].balance, 700);
  EXPECT_EQ(composition.buckets[1].bucket, WithdrawalAccountBucket::taxFree);
  // The Roth 401k and the 529 share a bucket: 5000 + 300.
  EXPECT_DOUBLE_EQ(composition.buckets[1].balance, 5300);
  EXPECT_DOUBLE_EQ(composition.total, 6000);
  // No taxable account was given, so the bucket is missing from the list and reads as 0.
  EXPECT_DOUBLE_EQ(composition.balanceIn(WithdrawalAccountBucket::taxable), 0);
  EXPECT_EQ(composition.assetCount, 0);
  EXPECT_EQ(composition.debtCount, 1);
}

TEST(SolverBalanceCompositionTest, TheFourBucketsAddUp) {
  const auto composition = summarizeSolverBalances(fourBuckets(0));
  EXPECT_DOUBLE_EQ(composition.balanceIn(WithdrawalAccountBucket::cash), 10000);
  EXPECT_DOUBLE_EQ(composition.balanceIn(WithdrawalAccountBucket::taxable), 50000);
  // 60000 from the 401k and 40000 from the HSA.
  EXPECT_DOUBLE_EQ(composition.balanceIn(WithdrawalAccountBucket::taxDeferred), 100000);
  EXPECT_DOUBLE_EQ(composition.balanceIn(WithdrawalAccountBucket::taxFree), 20000);
  EXPECT_DOUBLE_EQ(composition.total, 180000);
}

TEST(SolverCurrentFinancialsReconciliationTest, DiffersOnlyByMoreThanADollarAgainstARecordedState) {
  struct Case {
    const char* name;
    engine::CurrentFinancialState recorded;
    bool existingIsEmpty;
    bool differs;
  };
  // The shift applies per bucket: with 1 more in each, the totals are 4 apart but no bucket
  // exceeds the limit. A lone debt makes the recorded state non-empty, so its missing accounts
  // count as 0 and the 10000 in cash already differs.
  const std::vector<Case> cases = {
      {"same balances", fourBuckets(0), false, false},
      {"a dollar more in every bucket", fourBuckets(1), false, false},
      {"1.01 more in every bucket", fourBuckets(1.01), false, true},
      {"nothing recorded", engine::CurrentFinancialState::empty(today), true, false},
      {"only a debt recorded",
       engine::testing::stateOf(R"({"debts": [{"id": "d", "name": "Loan", "value": 1000}]})", today), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reconciliation = buildSolverCurrentFinancialsReconciliation(fourBuckets(0), c.recorded);
    ASSERT_TRUE(reconciliation);
    EXPECT_EQ(reconciliation->existingIsEmpty(), c.existingIsEmpty);
    EXPECT_EQ(reconciliation->differs(), c.differs);
  }
  // Without an answer state there is nothing to compare, whatever is recorded.
  EXPECT_FALSE(buildSolverCurrentFinancialsReconciliation(std::nullopt, fourBuckets(0)));
}

}  // namespace
}  // namespace kestrova::app
