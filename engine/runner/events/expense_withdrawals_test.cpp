/*
 * Runs handleExpenseEvent on a monthly expense, once with enough cash in the bank and once with
 * too little. The fixture's pay() builds a fresh runner and state, then handles one event; the
 * tests read the cash, the derived entities and the tax records it left.
 */
#include "engine/runner/events/expense_withdrawals.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/runner/loop/withdrawal_test_support.h"
#include "engine/runner/state/insufficient_funds_error.h"

namespace kestrova::engine {
namespace {

using namespace testing;

// The last day of February 2031, so the window up to withdrawalTime covers March alone.
const DateTime windowStart = DateTime::utc(2031, 2, 28, 23, 59, 59, 555);
const DateTime withdrawalTime = DateTime::utc(2031, 3, 31, 23, 59, 59, 555);

// A monthly expense of 1,000 paid at the end of March 2031 from a bank account.
class ExpenseWithdrawalsTest : public ::testing::Test {
 protected:
  void pay(double bankBalance) {
    runner_ = makeWithdrawalRunner({.cashAccounts = {cashAccount("bank", bankBalance)}});
    // Detail is kept, as the tests look for the accumulator and the derived entity.
    state_ = seededRunState(*runner_, true);
    handleExpenseEvent(*runner_, state_,
                       CheckPointEvent(withdrawalTime, groceries_, Frequency::monthly, 555, windowStart, {}),
                       *groceries_);
  }

  // 12,000 a year paid monthly gives 1,000 an occurrence.
  std::shared_ptr<const Expense> groceries_ = std::make_shared<const Expense>(ExpenseParams{
      .flow = {.id = "groceries",
               .name = "Groceries",
               .annualAmount = 12000,
               .frequency = Frequency::monthly,
               .startDate = testRunStart},
      .type = ExpenseType::livingExpense,
  });
  testing::TestRun runner_;
  RunState state_;
};

TEST_F(ExpenseWithdrawalsTest, PaysTheOccurrenceKeepsItAndReportsIt) {
  pay(5000);
  EXPECT_DOUBLE_EQ(valueOf(state_, "bank_cash"), 4000);
  EXPECT_DOUBLE_EQ(*state_.withdrawalAccumulator.find(WithdrawalAccountBucket::cash), 1000);

  const Entity* paid = derivedWithId(state_, "groceries");
  ASSERT_NE(paid, nullptr);
  EXPECT_DOUBLE_EQ(paid->value, 1000);
  EXPECT_EQ(paid->startDate, windowStart);
  EXPECT_EQ(paid->endDate, withdrawalTime);
  // The groceries themselves are monthly; only the kept copy is one-time.
  EXPECT_EQ(paid->eventFrequency, Frequency::oneTime);

  const auto records = runner_->taxProcessorManager().forYear(2031).records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].category, PlanActionCategory::expense);
  EXPECT_DOUBLE_EQ(records[0].amount, 1000);
  EXPECT_EQ(records[0].metadataText("expenseType"), "livingExpense");
}

// The bank's 500 leaves 500 of the 1,000 unfunded, far over the 0.01 allowed. pay() sets both
// members before the event throws, so they can still be read here.
TEST_F(ExpenseWithdrawalsTest, AFailedPaymentKeepsAndReportsNothing) {
  EXPECT_THROW(pay(500), InsufficientFundsError);
  EXPECT_EQ(derivedWithId(state_, "groceries"), nullptr);
  EXPECT_TRUE(runner_->taxProcessorManager().forYear(2031).records().empty());
}

}  // namespace
}  // namespace kestrova::engine
