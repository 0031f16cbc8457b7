/*
 * Pins down how a stored withdrawal policy becomes an editable draft, how the draft is written
 * back into a policy, and the line that sums it up. The tests pass literal values straight to the
 * functions and compare the results, with no widget or event loop involved. The host policy goes
 * in twice on a round trip, once to make the draft and once when the draft is applied, which is
 * how fields outside the draft survive.
 */
#include "ui/editors/withdrawal_policy_draft.h"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using engine::WithdrawalAccountBucket;

TEST(WithdrawalPolicyDraftTest, AStoredAccountOrderKeepsItsSurvivorsAndTakesNewAccountsLast) {
  // "gone" is no longer an account and drops out, leaving ira and checking in their stored order;
  // brokerage, which the order lacks, follows them.
  EXPECT_EQ(sanitizedAccountOrder({"ira", "gone", "checking"}, {"checking", "brokerage", "ira"}),
            (std::vector<std::string>{"ira", "checking", "brokerage"}));
  EXPECT_EQ(sanitizedAccountOrder({"gone"}, {}), std::vector<std::string>{});
}

TEST(WithdrawalPolicyDraftTest, APolicyWithoutAStrategyDrawsByTheDefaultBucketOrder) {
  const WithdrawalPolicyDraft draft = withdrawalPolicyDraftOf({}, {"checking", "ira"});
  EXPECT_TRUE(draft.byTaxBucket);
  EXPECT_EQ(draft.bucketOrder, (std::vector{WithdrawalAccountBucket::cash, WithdrawalAccountBucket::taxable,
                                            WithdrawalAccountBucket::taxDeferred, WithdrawalAccountBucket::taxFree}));
  EXPECT_EQ(draft.accountOrder, (std::vector<std::string>{"checking", "ira"}));
  EXPECT_EQ(withdrawalPolicySummary(draft, {"checking", "ira"}, {QStringLiteral("Checking"), QStringLiteral("IRA")}),
            QStringLiteral("By tax bucket · Cash → Taxable → Tax-Deferred → Tax-Free"));
}

// What the card does not show (floors, preferred cash, per-expense rules) is the host's, kept.
TEST(WithdrawalPolicyDraftTest, AChangeKeepsEverythingTheCardDoesNotShow) {
  engine::ExpenseWithdrawalPolicy host;
  host.minimumTotalCash = 2500;
  host.minimumCashByAccountId.insertOrAssign("checking", 1000);
  host.preferredCashEntityIds = {"checking_cash"};
  host.perExpenseRules.insertOrAssign(engine::ExpenseType::rent, engine::WithdrawalRule{});
  WithdrawalPolicyDraft draft = withdrawalPolicyDraftOf(host, {"checking", "ira"});
  // Negating the host's own value makes this a real change whatever the default is.
  draft.allowSell = !host.allowSellNonCashIfInsufficient;
  draft.byTaxBucket = false;

  const engine::ExpenseWithdrawalPolicy policy = withdrawalPolicyOf(draft, host);
  EXPECT_EQ(policy.allowSellNonCashIfInsufficient, !host.allowSellNonCashIfInsufficient);
  EXPECT_EQ(policy.minimumTotalCash, std::optional(2500.0));
  EXPECT_EQ(policy.minimumCashByAccountId, host.minimumCashByAccountId);
  EXPECT_EQ(policy.preferredCashEntityIds, host.preferredCashEntityIds);
  EXPECT_EQ(policy.perExpenseRules.keys(), host.perExpenseRules.keys());
  // Stops the test here when there is no strategy, because the next check dereferences the
  // optional.
  ASSERT_TRUE(policy.withdrawStrategy);
  EXPECT_EQ(std::get<engine::ByAccountOrderWithdrawStrategy>(*policy.withdrawStrategy).orderedIds,
            (std::vector<std::string>{"checking", "ira"}));
}

TEST(WithdrawalPolicyDraftTest, AnAccountWithoutANameShowsItsId) {
  // The names list is one shorter than the ids, so "x9" has no name at its place and falls back to
  // the id.
  const WithdrawalPolicyDraft draft{.byTaxBucket = false, .accountOrder = {"checking", "x9"}};
  EXPECT_EQ(withdrawalPolicySummary(draft, {"checking", "x9"}, {QStringLiteral("Checking")}),
            QStringLiteral("By account order · Checking → x9"));
  EXPECT_EQ(withdrawalPolicySummary(WithdrawalPolicyDraft{.byTaxBucket = false}, {}, {}),
            QStringLiteral("By account order · "));
}

}  // namespace
}  // namespace kestrova::ui
