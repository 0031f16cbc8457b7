/*
 * Runs handleDebtEvent on small plans and checks the balance left, the cash spent and the tax
 * records reported. Most tests go through the fixture's checkpoint(), which builds a fresh runner
 * and state, settles one quarter and leaves both for debt(), records() and valueOf to read. The
 * expected figures are worked by hand from a monthly rate of a twelfth of the yearly one.
 */
#include "engine/runner/events/debt_payments.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/runner/loop/withdrawal_test_support.h"
#include "engine/runner/schedule/scheduled_handle_test_support.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

using namespace testing;

const DateTime debtQuarterStart = DateTime::utc(2031, 3, 31, 23, 59, 59, 555);
const DateTime debtQuarterEnd = DateTime::utc(2031, 6, 30, 23, 59, 59, 555);

std::shared_ptr<const Debt> carDebt(double balance, double payment, DateTime origination = DateTime::utc(2024, 1, 1)) {
  return std::make_shared<const Debt>(DebtParams{.id = "car",
                                                 .name = "Car loan",
                                                 .value = balance,
                                                 .debtType = DebtType::autoLoan,
                                                 .originalPrincipal = 20000,
                                                 .currentBalance = balance,
                                                 .interestRate = 0.06,
                                                 .monthlyPayment = payment,
                                                 .originationDate = origination});
}

// A checkpoint of the quarter from March 31 to June 30, 2031, paid from two bank accounts; the
// debt rule prefers the second.
class DebtPaymentsTest : public ::testing::Test {
 protected:
  // Each call replaces the runner and the state, so a second checkpoint in one test starts again
  // from 5,000 in each account and no records.
  void checkpoint(const std::shared_ptr<const Debt>& debt) {
    ExpenseWithdrawalPolicy policy;
    policy.perExpenseRules.insertOrAssign(ExpenseType::debt, WithdrawalRule{.preferredCashEntityIds = {"loan_cash"}});
    runner_ = makeWithdrawalRunner(
        {.cashAccounts = {cashAccount("everyday", 5000), cashAccount("loan", 5000)}, .policy = policy});
    state_ = seededRunState(*runner_, true);
    handleDebtEvent(*runner_, state_,
                    CheckPointEvent(debtQuarterEnd, debt, Frequency::quarterly, 555, debtQuarterStart, {},
                                    scheduledHandleIn(state_.entities, *debt)),
                    *debt);
  }

  // The cast is unchecked: the entry under "car" must be a Debt, so every debt given to
  // checkpoint() has to use that id.
  Debt debt() const { return static_cast<const Debt&>(*entityAt(state_.entities, "car")); }
  std::vector<TaxableRecord> records() { return runner_->taxProcessorManager().forYear(2031).records(); }

  testing::TestRun runner_;
  RunState state_;
};

// A run numbers no id of its own: a debt its set-up never numbered stops the run with the id, and
// the numbering stays as the set-up made it.
TEST_F(DebtPaymentsTest, ADebtTheSetUpNeverNumberedIsAnErrorNotANewNumber) {
  runner_ = makeWithdrawalRunner({.cashAccounts = {cashAccount("everyday", 5000)}});
  const std::shared_ptr<const EntityHandles>& numbering = runner_->setup().entityHandles();
  // Taken before the call, since the numbering is held by reference and would show a number added
  // during the run.
  const size_t numbered = numbering->size();
  RunState state{.entities = RunEntities(numbering)};
  const auto debt = carDebt(10000, 500);
  try {
    // Unlike the event in checkpoint(), this one is given no handle, so the debt has to be found
    // by its id.
    handleDebtEvent(*runner_, state,
                    CheckPointEvent(debtQuarterEnd, debt, Frequency::quarterly, 555, debtQuarterStart, {}), *debt);
    FAIL() << "expected UnnumberedEntityError";
  } catch (const UnnumberedEntityError& error) {
    EXPECT_STREQ(error.what(), "The run's set-up gave no number to the entity id car");
  }
  EXPECT_EQ(numbering->size(), numbered);
  // The handler asks for the handle before it writes anything, so the failed call leaves no entry
  // behind.
  EXPECT_FALSE(containsId(state.entities, "car"));
}

TEST_F(DebtPaymentsTest, AQuarterPaysItsThreePaymentsAsOneDebtExpense) {
  checkpoint(carDebt(10000, 500));

  // 0.5 % a month: interest 50, then 47.75 on 9,550, then 45.48875 on 9,097.75.
  EXPECT_NEAR(debt().currentBalance, 8643.23875, 1e-6);
  // The entity's value has to follow the balance: both fall from 10,000 by the 1,356.76125 of
  // principal.
  EXPECT_NEAR(debt().value, 8643.23875, 1e-6);
  // Three payments of 500 leave 3,500 of the 5,000, all taken from the preferred account.
  EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 3500);
  EXPECT_DOUBLE_EQ(valueOf(state_, "everyday_cash"), 5000);

  const auto* payment = dynCast<Expense>(derivedWithId(state_, "car_loan_payment"));
  ASSERT_NE(payment, nullptr);
  EXPECT_EQ(payment->name, "Loan payment for Car loan");
  EXPECT_EQ(payment->type, ExpenseType::debt);
  EXPECT_DOUBLE_EQ(payment->value, 1500);
  EXPECT_EQ(payment->generatedFrom->id, "car");

  const auto reported = records();
  // The three instalments are reported as one record, with their interest added up to 143.23875.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_DOUBLE_EQ(reported[0].amount, 1500);
  EXPECT_EQ(reported[0].metadata["debtId"], "car");
  EXPECT_NEAR(reported[0].metadata["interestPortion"].get<double>(), 50 + 47.75 + 45.48875, 1e-6);
}

TEST_F(DebtPaymentsTest, TheLastPaymentClearsTheDebtAndNothingIsDueBeforeItsOrigination) {
  checkpoint(carDebt(900, 500));
  // After the second payment nothing is left for the third month, so the balance must be exactly
  // zero and not negative.
  EXPECT_DOUBLE_EQ(debt().currentBalance, 0);
  // 500 with 4.50 of interest, then the 404.50 left with its 2.0225.
  EXPECT_NEAR(valueOf(state_, "loan_cash"), 5000 - 906.5225, 1e-9);

  // The debt starts the day after the quarter ends, so no instalment is due and the handler
  // returns before paying.
  checkpoint(carDebt(10000, 500, DateTime::utc(2031, 7, 1)));
  EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 5000);
  EXPECT_TRUE(records().empty());
}

// A card's minimum payment of 50 on 3,300 at 24 % (2 % a month) does not cover its interest:
// each month's 50 goes to interest and the rest of it is added to the balance.
TEST_F(DebtPaymentsTest, APaymentBelowTheInterestIsPaidAndTheDebtGrows) {
  // The card keeps the id "car" because debt() looks it up by that id.
  auto card = std::make_shared<const Debt>(DebtParams{.id = "car",
                                                      .name = "Card",
                                                      .value = 3300,
                                                      .debtType = DebtType::creditCard,
                                                      .currentBalance = 3300,
                                                      .interestRate = 0.24,
                                                      .monthlyPayment = 50,
                                                      .originationDate = DateTime::utc(2024, 1, 1)});
  checkpoint(card);
  // 3,300 + 66 − 50 = 3,316; + 66.32 − 50 = 3,332.32; + 66.6464 − 50 = 3,348.9664.
  EXPECT_NEAR(debt().currentBalance, 3348.9664, 1e-9);
  EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 5000 - 150);
  const auto reported = records();
  ASSERT_EQ(reported.size(), 1u);
  // Interest of 198.9664 builds up over the quarter, but only the 150 paid is reported; the other
  // 48.9664 is in the balance.
  EXPECT_DOUBLE_EQ(reported[0].metadata["interestPortion"].get<double>(), 150);
  EXPECT_DOUBLE_EQ(reported[0].metadata["principalPortion"].get<double>(), 0);
}

// A preview pays the next quarter on its copy of the run's state: the copy's debt and cash move,
// the run's keep what the first quarter left, and the run then pays that quarter itself alike.
TEST_F(DebtPaymentsTest, APreviewCopyPaysTheDebtWhileTheRunsKeepsItsBalance) {
  const auto car = carDebt(10000, 500);
  checkpoint(car);
  const DateTime nextQuarterEnd = DateTime::utc(2031, 9, 30, 23, 59, 59, 555);
  // This window starts where the first one ended, so the three payments already made are not due
  // again.
  const CheckPointEvent nextQuarter(nextQuarterEnd, car, Frequency::quarterly, 555, debtQuarterEnd, {},
                                    scheduledHandleIn(state_.entities, *car));
  RunState preview = state_;
  // The debt passed in still says 10,000; the handler goes by the balance in the copied entries,
  // 8,643.23875.
  handleDebtEvent(*runner_, preview, nextQuarter, *car);

  // 8,643.23875 a month at 0.5 % less 500, three times.
  const double afterSecond = ((8643.23875 * 1.005 - 500) * 1.005 - 500) * 1.005 - 500;
  EXPECT_NEAR(static_cast<const Debt&>(*entityAt(preview.entities, "car")).currentBalance, afterSecond, 1e-6);
  EXPECT_DOUBLE_EQ(valueOf(preview, "loan_cash"), 2000);
  EXPECT_NEAR(debt().currentBalance, 8643.23875, 1e-6);
  EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 3500);

  // The same event is settled again on the run's own state; reaching the preview's balance shows
  // that the preview changed nothing this payment depends on.
  handleDebtEvent(*runner_, state_, nextQuarter, *car);
  EXPECT_NEAR(debt().currentBalance, afterSecond, 1e-6);
  EXPECT_NEAR(debt().value, afterSecond, 1e-6);
  // Balances are written to the run's entries, so the scheduled debt, which both quarters' events
  // share, keeps its first figure.
  EXPECT_EQ(car->currentBalance, 10000);
}

TEST(DebtCheckpointTest, OnlyADebtWithAPaymentIsPaid) {
  const DateTime end = DateTime::utc(2031, 1, 31, 23, 59, 59, 555);
  // The two events differ only in the monthly payment, 100 against 0, so that alone decides the
  // answer; the balance of 1,000 is not enough to make a debt settle a flow.
  EXPECT_TRUE(CheckPointEvent(end, carDebt(1000, 100), Frequency::monthly, 555, end, {}).settlesFlow());
  EXPECT_FALSE(CheckPointEvent(end, carDebt(1000, 0), Frequency::monthly, 555, end, {}).settlesFlow());
}

}  // namespace
}  // namespace kestrova::engine
