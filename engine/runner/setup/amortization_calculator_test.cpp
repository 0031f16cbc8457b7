#include "engine/runner/setup/amortization_calculator.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

TEST(AmortizationCalculatorTest, LevelMonthlyPayment) {
  // The annuity payment P·r / (1 − (1 + r)^−n) of a 30-year loan of 200,000 at 6 %: r = 0.005,
  // n = 360, 1.005^360 = 6.022575, so 1,000 / (1 − 1 / 6.022575) = 1,199.10.
  EXPECT_EQ(fixedText(AmortizationCalculator::monthlyPayment(360, 0.06, 200'000), 2), "1199.10");
  EXPECT_EQ(AmortizationCalculator::monthlyPayment(12, 0, 1'200), 100);
  // A monthly rate below one billionth is no rate at all.
  EXPECT_EQ(AmortizationCalculator::monthlyPayment(12, 1e-8, 1'200), 100);
  // One month: the balance and that month's interest, 1,000 × 1.005.
  EXPECT_NEAR(AmortizationCalculator::monthlyPayment(1, 0.06, 1'000), 1'005, 1e-9);
}

TEST(AmortizationCalculatorTest, TermMustBePositive) {
  for (int64_t term : {0, -3}) {
    try {
      AmortizationCalculator::monthlyPayment(term, 0.06, 1'000);
      ADD_FAILURE() << term;
    } catch (const ArgumentError& error) {
      EXPECT_EQ(error.what(), "Invalid argument (termMonths): must be positive: " + std::to_string(term));
      EXPECT_EQ(error.name(), "termMonths");
    }
  }
}

TEST(AmortizationCalculatorTest, ElapsedWholeCalendarMonths) {
  struct Case {
    DateTime start;
    DateTime date;
    int64_t months;
  };
  const Case cases[] = {
      {DateTime::utc(2026, 1, 31), DateTime::utc(2026, 2, 28), 0},
      {DateTime::utc(2026, 1, 15), DateTime::utc(2026, 3, 15), 2},
      {DateTime::utc(2026, 3, 15), DateTime::utc(2026, 1, 15), 0},
      {DateTime::utc(2026, 1, 15, 18), DateTime::utc(2026, 3, 15, 6), 2},
      {DateTime::utc(2024, 11, 20), DateTime::utc(2025, 2, 19), 2},
      {DateTime::utc(2024, 11, 20), DateTime::utc(2025, 2, 20), 3},
      {DateTime::utc(2026, 1, 15), DateTime::utc(2026, 1, 15), 0},
      // The day of month is compared alone, so a later hour on an earlier day still falls short.
      {DateTime::utc(2026, 1, 15), DateTime::utc(2026, 1, 14, 23), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AmortizationCalculator::elapsedMonths(c.start, c.date), c.months)
        << c.start.toIso8601String() << " to " << c.date.toIso8601String();
  }
}

TEST(AmortizationCalculatorTest, ScheduledPaymentCoversTheMonthsLeft) {
  EXPECT_EQ(AmortizationCalculator::scheduledMonthlyPayment(DateTime::utc(2026, 1, 1), DateTime::utc(2025, 1, 1), 24,
                                                            0.06, 10'000),
            AmortizationCalculator::monthlyPayment(12, 0.06, 10'000));
  // A term that has run out leaves one month: the balance plus its interest.
  EXPECT_NEAR(AmortizationCalculator::scheduledMonthlyPayment(DateTime::utc(2026, 1, 1), DateTime::utc(2020, 1, 1), 12,
                                                              0.06, 1'000),
              1'005, 1e-9);
}

// A loan of 1,000 at 6 % that began six years (72 months) before the as-of date, whatever its
// term: a term at or below the months gone by leaves one month, 1,000 × 1.005; a term so long
// that (1 + i)^n overflows leaves the month's interest alone, 1,000 × 0.005, the limit of the
// level payment as the term grows.
TEST(AmortizationCalculatorTest, ScheduledPaymentForExtremeTerms) {
  struct Case {
    int64_t termMonths;
    double payment;
  };
  const Case cases[] = {
      {INT64_MIN, 1'005}, {-1, 1'005}, {0, 1'005}, {72, 1'005}, {INT64_MAX, 5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(AmortizationCalculator::scheduledMonthlyPayment(DateTime::utc(2026, 1, 1), DateTime::utc(2020, 1, 1),
                                                                c.termMonths, 0.06, 1'000),
                c.payment, 1e-9)
        << c.termMonths;
  }
  EXPECT_NEAR(AmortizationCalculator::monthlyPayment(INT64_MAX, 0.06, 1'000), 5, 1e-12);
}

TEST(AmortizationCalculatorTest, FinalPaymentIsCutToWhatIsOwed) {
  // By hand at 0.5 % a month: 1,000 + 5 − 600 leaves 405, whose month adds 2.025, and 407.025
  // pays it off; interest 7.025 in two payments.
  const AmortizationResult result = AmortizationCalculator::advance(3, 0.06, 1'000, 600);
  EXPECT_NEAR(result.interestPaid, 7.025, 1e-12);
  EXPECT_EQ(result.principalPaid, 1'000);
  EXPECT_EQ(result.totalPaid, 1'007.025);
  EXPECT_EQ(result.remainingBalance, 0);
  EXPECT_EQ(result.monthsApplied, 2);
}

TEST(AmortizationCalculatorTest, FullTermPaysTheLoanOff) {
  const double payment = AmortizationCalculator::monthlyPayment(360, 0.06, 200'000);
  const AmortizationResult whole = AmortizationCalculator::advance(400, 0.06, 200'000, payment);
  EXPECT_EQ(whole.monthsApplied, 360);
  EXPECT_EQ(whole.remainingBalance, 0);
  EXPECT_NEAR(whole.principalPaid, 200'000, 1e-6);
  EXPECT_NEAR(whole.totalPaid, whole.principalPaid + whole.interestPaid, 1e-6);

  const AmortizationResult firstYear = AmortizationCalculator::advance(12, 0.06, 200'000, payment);
  EXPECT_EQ(firstYear.monthsApplied, 12);
  EXPECT_NEAR(firstYear.totalPaid, 12 * payment, 1e-6);
  EXPECT_NEAR(firstYear.principalPaid + firstYear.remainingBalance, 200'000, 1e-6);
}

TEST(AmortizationCalculatorTest, NothingToApply) {
  EXPECT_EQ(AmortizationCalculator::advance(3, 0.06, 0.005, 600), AmortizationResult::zero);
  EXPECT_EQ(AmortizationCalculator::advance(3, 0.06, 0.01, 600), AmortizationResult::zero);
  EXPECT_EQ(AmortizationCalculator::advance(0, 0.06, 1'000, 600), (AmortizationResult{0, 0, 0, 1'000, 0}));
}

TEST(AmortizationCalculatorTest, PaymentMustExceedTheInterest) {
  try {
    AmortizationCalculator::advance(3, 0.06, 1'000, 5);
    ADD_FAILURE();
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Payment 5.0 does not amortize balance 1000.0 at annual rate 0.06");
  }
  const AmortizationResult justAbove = AmortizationCalculator::advance(1, 0.06, 1'000, 5.01);
  EXPECT_NEAR(justAbove.remainingBalance, 999.99, 1e-9);
}

}  // namespace
}  // namespace kestrova::engine
