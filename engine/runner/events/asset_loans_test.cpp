/*
 * Tests asset growth and loan payments through single checkpoints. The fixture builds a run with
 * two cash accounts, seeds its state, sets the asset's last valuation and sends one quarterly
 * event to handleAssetEvent. The tests then read the asset, the accounts, the derived expense and
 * the tax records. Most expected balances come from repeating one monthly step: add a month's
 * interest, then take off the payment.
 */
#include "engine/runner/events/asset_loans.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/runner/loop/withdrawal_test_support.h"
#include "engine/runner/schedule/scheduled_handle_test_support.h"
#include "engine/runner/setup/financial_calculator.h"
#include "engine/runner/state/accrual_span.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

using namespace testing;

const DateTime quarterStart = DateTime::utc(2031, 3, 31, 23, 59, 59, 555);
const DateTime quarterEnd = DateTime::utc(2031, 6, 30, 23, 59, 59, 555);

std::shared_ptr<const Asset> makeAsset(AssetType type, double value, std::optional<double> appreciationRate,
                                       std::optional<AssetLoanTerms> loan = std::nullopt,
                                       std::optional<double> loanBalance = std::nullopt) {
  return std::make_shared<const Asset>(AssetParams{
      .id = "asset",
      .name = "Car",
      .assetType = type,
      .purchaseDate = DateTime::utc(2024, 1, 1),
      .currentValue = value,
      .appreciationRate = appreciationRate,
      .loan = loan,
      .loanBalance = loanBalance,
  });
}

// At 6 % a year a month's interest is 0.5 % of the balance. The payment is fixed at 500, so these
// loans do not use the scheduled payment; only balance and start date vary.
AssetLoanTerms carLoan(double balance, DateTime startDate = DateTime::utc(2024, 1, 1)) {
  return {.principal = 20000,
          .currentBalance = balance,
          .annualInterestRate = 0.06,
          .termMonths = 60,
          .startDate = startDate,
          .monthlyPayment = 500};
}

TEST(AssetGrowthRateTest, OwnRateElseTheTypeDefaultsForFinancedAssets) {
  const AssetLoanTerms loan = carLoan(10000);
  EXPECT_DOUBLE_EQ(assetGrowthRate(*makeAsset(AssetType::vehicle, 1, 0.01, loan)), 0.01);
  // The same house without a loan has rate 0, while the financed one below takes its type's 3 %.
  EXPECT_DOUBLE_EQ(assetGrowthRate(*makeAsset(AssetType::house, 1, std::nullopt)), 0);
  EXPECT_DOUBLE_EQ(assetGrowthRate(*makeAsset(AssetType::house, 1, std::nullopt, loan)), 0.03);
  // A vehicle type's default is a depreciation, so the rate comes back negative.
  EXPECT_DOUBLE_EQ(assetGrowthRate(*makeAsset(AssetType::vehicle, 1, std::nullopt, loan)), -0.15);
}

// A checkpoint of the quarter from March 31 to June 30, 2031, paid from two bank accounts; the
// debt rule prefers the second.
class AssetLoansTest : public ::testing::Test {
 protected:
  // Each call replaces the runner and the state, so several checkpoints in one test do not affect
  // one another. `lastValued` sets where growth starts, apart from the event's window, which
  // decides the instalments.
  void checkpoint(const std::shared_ptr<const Asset>& asset, const DateTime& lastValued = quarterStart,
                  std::optional<DateTime> today = std::nullopt) {
    ExpenseWithdrawalPolicy policy;
    // Without this rule the tests could not tell which account a debt payment should come from.
    policy.perExpenseRules.insertOrAssign(ExpenseType::debt, WithdrawalRule{.preferredCashEntityIds = {"loan_cash"}});
    runner_ = makeWithdrawalRunner(
        {.cashAccounts = {cashAccount("everyday", 5000), cashAccount("loan", 5000)}, .policy = policy, .today = today});
    state_ = seededRunState(*runner_, true);
    setLastValuedOf(state_.entities, asset->id, lastValued);
    handleAssetEvent(*runner_, state_,
                     CheckPointEvent(quarterEnd, asset, Frequency::quarterly, 555, quarterStart, {},
                                     scheduledHandleIn(state_.entities, *asset)),
                     *asset);
  }

  // Returns a copy, so a value read earlier does not follow later events.
  Asset asset() const { return static_cast<const Asset&>(*entityAt(state_.entities, "asset")); }
  std::vector<TaxableRecord> records() { return runner_->taxProcessorManager().forYear(2031).records(); }

  testing::TestRun runner_;
  RunState state_;
};

TEST_F(AssetLoansTest, AnAppreciatingHouseGrowsSinceItsLastValuationAndReportsNothing) {
  // The last valuation lies a full year back while the event covers a quarter, so growth must
  // follow the valuation: 300,000 * 1.03 = 309,000.
  const DateTime yearBefore = DateTime::utc(2030, 6, 30, 23, 59, 59, 555);
  checkpoint(makeAsset(AssetType::house, 300000, 0.03), yearBefore);
  EXPECT_NEAR(asset().currentValue, 309000, 0.01);
  EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 5000);
  // Growth alone creates no derived expense and no taxable record.
  EXPECT_TRUE(state_.periodDerived.empty());
  EXPECT_TRUE(records().empty());
}

TEST_F(AssetLoansTest, AQuarterPaysItsThreeInstalmentsAsOneDebtExpense) {
  // No rate of its own is given, so the same checkpoint also shows the type's default at work.
  checkpoint(makeAsset(AssetType::vehicle, 20000, std::nullopt, carLoan(10000), 10000));

  // Interest 50, 47.75 and 45.48875 on a falling balance.
  EXPECT_NEAR(asset().loanBalance, 8643.23875, 1e-6);
  // Three instalments of 500 leave 5,000 - 1,500 = 3,500, all taken from the preferred account.
  EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 3500);
  EXPECT_DOUBLE_EQ(valueOf(state_, "everyday_cash"), 5000);
  // The vehicle's default depreciation applies for lack of a rate of its own.
  EXPECT_DOUBLE_EQ(asset().currentValue, FinancialCalculator::computeCompoundBalance(
                                             computeYearFractionSpan(quarterStart, quarterEnd), 20000, -0.15)
                                             .balance);

  const auto* payment = dynCast<Expense>(derivedWithId(state_, "asset_loan_payment"));
  ASSERT_NE(payment, nullptr);
  EXPECT_EQ(payment->name, "Loan payment for Car");
  EXPECT_EQ(payment->type, ExpenseType::debt);
  EXPECT_DOUBLE_EQ(payment->value, 1500);
  // The expense is a one-time event, so its annual amount is the 1,500 itself and is not scaled up
  // from a quarter.
  EXPECT_DOUBLE_EQ(payment->annualAmount, 1500);
  EXPECT_EQ(payment->generatedFrom->id, "asset");
  EXPECT_EQ(payment->startDate, quarterStart);
  EXPECT_EQ(payment->endDate, quarterEnd);
  EXPECT_EQ(payment->eventFrequency, Frequency::oneTime);

  const auto reported = records();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_DOUBLE_EQ(reported[0].amount, 1500);
  // The two portions are copied from the record itself, so this compares the keys and the fixed
  // texts; the amounts are checked below.
  EXPECT_EQ(reported[0].metadata.dump(), Json({{"expenseType", "debt"},
                                               {"interestPortion", reported[0].metadata["interestPortion"]},
                                               {"principalPortion", reported[0].metadata["principalPortion"]},
                                               {"assetId", "asset"}})
                                             .dump());
  EXPECT_NEAR(reported[0].metadata["interestPortion"].get<double>(), 143.23875, 1e-6);
  // The principal is what the balance fell by, 10,000 - 8,643.23875, and with the interest of
  // 143.23875 it makes up the 1,500 paid.
  EXPECT_NEAR(reported[0].metadata["principalPortion"].get<double>(), 1356.76125, 1e-6);
}

// The run changes its own asset from one quarter to the next; a snapshot kept of it, and the
// set-up's asset, still name the balances they had.
TEST_F(AssetLoansTest, AKeptSnapshotOfTheAssetStillNamesItsOldBalance) {
  // A rate of 0.0 is still a rate of its own: it keeps the vehicle's default depreciation out, so
  // the market value stays at 20,000.
  const auto car = makeAsset(AssetType::vehicle, 20000, 0.0, carLoan(10000), 10000);
  checkpoint(car);
  // Taken between the two events, so it must keep the balance after the first quarter.
  const EntityPtr kept = entityAt(state_.entities, "asset");
  const DateTime nextQuarterEnd = DateTime::utc(2031, 9, 30, 23, 59, 59, 555);
  // The set-up's asset, still at 10,000, is passed again; the run must go on from its own
  // 8,643.23875. The window starts where the first one ended, so no month is paid twice.
  handleAssetEvent(*runner_, state_,
                   CheckPointEvent(nextQuarterEnd, car, Frequency::quarterly, 555, quarterEnd, {},
                                   scheduledHandleIn(state_.entities, *car)),
                   *car);

  EXPECT_EQ(car->loanBalance, 10000);
  EXPECT_NEAR(static_cast<const Asset&>(*kept).loanBalance, 8643.23875, 1e-6);
  // An asset's value is its market value less what is owed on it.
  EXPECT_NEAR(kept->value, 20000 - 8643.23875, 1e-6);
  // Three more months at 0.5 %: each balance times 1.005 less 500.
  EXPECT_NEAR(asset().loanBalance, 7266.024154561, 1e-6);
  EXPECT_NEAR(asset().value, 20000 - 7266.024154561, 1e-6);
  EXPECT_EQ(asset().currentValue, 20000);
  // Two quarters of 1,500 have left the account: 5,000 - 3,000.
  EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 2000);
}

TEST_F(AssetLoansTest, TheLastInstalmentClearsTheLoan) {
  checkpoint(makeAsset(AssetType::vehicle, 20000, std::nullopt, carLoan(900), 900));
  // Three instalments are due but two suffice, so the third must neither draw money nor push the
  // balance below 0.
  EXPECT_DOUBLE_EQ(asset().loanBalance, 0);
  // 500, then what was left (404.5) with its month's interest.
  EXPECT_NEAR(valueOf(state_, "loan_cash"), 5000 - 906.5225, 1e-9);
}

TEST_F(AssetLoansTest, NoInstalmentIsDueOnANegligibleBalanceOrBeforeTheLoanStarts) {
  // Exactly 0.01 is still negligible, because a payment needs more than 0.01 owed.
  checkpoint(makeAsset(AssetType::vehicle, 20000, 0.0, carLoan(0.01), 0.01));
  EXPECT_DOUBLE_EQ(asset().loanBalance, 0.01);
  EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 5000);

  // This loan starts on July 1, the day after the window closes on June 30, so its full balance
  // stays.
  checkpoint(makeAsset(AssetType::vehicle, 20000, 0.0, carLoan(10000, DateTime::utc(2031, 7, 1)), 10000));
  EXPECT_DOUBLE_EQ(asset().loanBalance, 10000);
  EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 5000);
  EXPECT_TRUE(records().empty());
}

// Without a payment of its own a loan pays what clears its balance over the months of its term
// left at the plan start (2025-01-01); at no interest that is the balance over those months. Loans
// alike in all but one term each get their own payment.
TEST_F(AssetLoansTest, ALoanWithoutAPaymentPaysItsOwnScheduledPayment) {
  struct Case {
    const char* label;
    double balance;
    DateTime start;
    int64_t termMonths;
    // Three monthly payments, as the checkpoint covers a quarter.
    double quarterPaid;
  };
  const Case cases[] = {
      // 12 of 60 months gone: 4,800 / 48 = 100 a month.
      {"first", 4800, DateTime::utc(2024, 1, 1), 60, 300},
      {"larger balance", 9600, DateTime::utc(2024, 1, 1), 60, 600},
      // 24 months gone: 3,600 / 36.
      {"earlier start", 3600, DateTime::utc(2023, 1, 1), 60, 300},
      // 12 of 36 months gone: 4,800 / 24.
      {"shorter term", 4800, DateTime::utc(2024, 1, 1), 36, 600},
      {"first again", 4800, DateTime::utc(2024, 1, 1), 60, 300},
  };
  for (const auto& c : cases) {
    // monthlyPayment is left unset, which makes the run work out the payment from balance, rate,
    // term and start.
    const AssetLoanTerms loan{.principal = 20000,
                              .currentBalance = c.balance,
                              .annualInterestRate = 0,
                              .termMonths = c.termMonths,
                              .startDate = c.start};
    checkpoint(makeAsset(AssetType::vehicle, 20000, 0.0, loan, c.balance));
    EXPECT_DOUBLE_EQ(valueOf(state_, "loan_cash"), 5000 - c.quarterPaid) << c.label;
    // At no interest the whole payment is principal, so the loan falls by exactly what the account
    // paid: 4,800 - 300 = 4,500 in the first case.
    EXPECT_DOUBLE_EQ(asset().loanBalance, c.balance - c.quarterPaid) << c.label;
  }
}

// The loan's balance is the state's: a plan that starts on January 1, 2025 with the state dated
// July 1, 2025 counts the term left from July. 18 of 60 months gone: 4,800 / 42 = 114.2857… a
// month, where counting from the plan start would give 4,800 / 48 = 100.
TEST_F(AssetLoansTest, AScheduledPaymentCountsTheTermLeftFromTheStatesDate) {
  const AssetLoanTerms loan{.principal = 20000,
                            .currentBalance = 4800,
                            .annualInterestRate = 0,
                            .termMonths = 60,
                            .startDate = DateTime::utc(2024, 1, 1)};
  // The last argument dates the state six months after the plan start; with the default, this loan
  // would be the first case of the test above.
  checkpoint(makeAsset(AssetType::vehicle, 20000, 0.0, loan, 4800), quarterStart, DateTime::utc(2025, 7, 1));
  // Three payments of 114.2857… come to about 342.86, which leaves about 4,657.14 in the account
  // and 4,457.14 owed.
  EXPECT_NEAR(valueOf(state_, "loan_cash"), 5000 - 3 * 4800.0 / 42, 1e-9);
  EXPECT_NEAR(asset().loanBalance, 4800 - 3 * 4800.0 / 42, 1e-9);
}

}  // namespace
}  // namespace kestrova::engine
