#pragma once

#include <cstdint>

#include "engine/base/date_time.h"

namespace kestrova::engine {

// What a number of monthly loan payments did to a balance.
struct AmortizationResult {
  double interestPaid = 0;
  double principalPaid = 0;
  double totalPaid = 0;
  double remainingBalance = 0;
  int64_t monthsApplied = 0;

  // Nothing paid, nothing left.
  static const AmortizationResult zero;

  bool operator==(const AmortizationResult&) const = default;
};

inline constexpr AmortizationResult AmortizationResult::zero{};

// The arithmetic of fixed-rate loans paid monthly. The monthly rate is the annual rate / 12.
class AmortizationCalculator {
 public:
  // The level payment that pays `principal` off in `termMonths`. Throws ArgumentError when the
  // term is below 1.
  static double monthlyPayment(int64_t termMonths, double annualRate, double principal);

  // The level payment that pays `balance` off in the months of the term left at `asOf`, at
  // least one.
  static double scheduledMonthlyPayment(const DateTime& asOf, const DateTime& loanStartDate, int64_t termMonths,
                                        double annualRate, double balance);

  // Whole calendar months from `start` to `date`; a month counts once its day of month is
  // reached. 0 when `date` is not after `start`. Times of day are ignored.
  static int64_t elapsedMonths(const DateTime& start, const DateTime& date);

  // Applies up to `months` payments of `payment` to `balance`; a final payment is cut to what is
  // owed and a residual of a cent or less is written off as principal. Throws StateError when
  // the payment does not cover a month's interest (and does not clear the loan either).
  static AmortizationResult advance(int64_t months, double annualRate, double balance, double payment);

  // Whether `payment` exceeds a month's interest on `balance`, so that `advance` can apply it.
  static bool coversInterest(double annualRate, double balance, double payment);

  // Applies `months` payments of `payment` that do not cover the interest: each goes to interest,
  // and the interest left unpaid is added to the balance.
  static AmortizationResult accrue(int64_t months, double annualRate, double balance, double payment);
};

}  // namespace kestrova::engine
