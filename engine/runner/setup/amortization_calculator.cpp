/*
 * Computes the level payment of a fixed-rate loan and steps a balance through monthly payments. A
 * scheduled payment is the level payment over the months that elapsedMonths leaves of the term.
 * The functions keep no state between calls; coversInterest tells a payment that advance can apply
 * from one meant for accrue, where the balance grows.
 */
#include "engine/runner/setup/amortization_calculator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// Balances at or below a cent count as paid off.
constexpr double paidOffBalance = 0.01;

}  // namespace

double AmortizationCalculator::monthlyPayment(int64_t termMonths, double annualRate, double principal) {
  if (termMonths <= 0) {
    throw ArgumentError(invalidArgumentMessage("termMonths", "must be positive", std::to_string(termMonths)),
                        "termMonths");
  }
  const double monthlyRate = annualRate / 12;
  const auto months = static_cast<double>(termMonths);
  // At a zero rate the formula below would divide zero by zero, and at a tiny one factor - 1 is
  // mostly rounding error, so the principal is split evenly.
  if (monthlyRate == 0 || std::fabs(monthlyRate) < 1e-9) return principal / months;
  const double factor = std::pow(1 + monthlyRate, months);
  // Over a term so long that the factor overflows, the formula tends to the interest alone.
  if (std::isinf(factor)) return principal * monthlyRate;
  return principal * monthlyRate * factor / (factor - 1);
}

double AmortizationCalculator::scheduledMonthlyPayment(const DateTime& asOf, const DateTime& loanStartDate,
                                                       int64_t termMonths, double annualRate, double balance) {
  const int64_t elapsed = elapsedMonths(loanStartDate, asOf);
  // Compared before subtracting: the difference of a term far below zero would overflow.
  return monthlyPayment(termMonths > elapsed ? termMonths - elapsed : 1, annualRate, balance);
}

int64_t AmortizationCalculator::elapsedMonths(const DateTime& start, const DateTime& date) {
  if (!date.isAfter(start)) return 0;
  // Each calendar date read once: a local one costs a time-zone conversion.
  const civil::Date to = date.calendarDate();
  const civil::Date from = start.calendarDate();
  // From 2024-11-20 to 2025-02-19 this gives 12 - 9 = 3, and the unreached day takes it to 2.
  int64_t months = (to.year - from.year) * 12 + (to.month - from.month);
  if (to.day < from.day) --months;
  // A later instant can carry an earlier calendar date when the two are in different time zones.
  return std::max<int64_t>(months, 0);
}

AmortizationResult AmortizationCalculator::advance(int64_t months, double annualRate, double balance, double payment) {
  if (balance <= paidOffBalance) return AmortizationResult::zero;
  const double monthlyRate = annualRate / 12;
  AmortizationResult result;
  for (int64_t month = 0; month < months; ++month) {
    const double interest = balance * monthlyRate;
    if (!coversInterest(annualRate, balance, payment) && payment < balance + interest) {
      throw StateError("Payment " + doubleText(payment) + " does not amortize balance " + doubleText(balance) +
                       " at annual rate " + doubleText(annualRate));
    }
    const double paid = std::min(payment, balance + interest);
    balance -= paid - interest;
    result.monthsApplied += 1;
    result.totalPaid += paid;
    result.principalPaid += paid - interest;
    result.interestPaid += interest;
    // Booking the residual as paid keeps totalPaid equal to principal plus interest: 100.495 paid
    // on 100 at 6 % leaves 0.005, and the total becomes 100.5.
    if (balance <= paidOffBalance) {
      result.principalPaid += balance;
      result.totalPaid += balance;
      balance = 0;
      break;
    }
  }
  result.remainingBalance = balance;
  return result;
}

bool AmortizationCalculator::coversInterest(double annualRate, double balance, double payment) {
  // The margin rejects a payment that exceeds the interest by no more than rounding.
  return payment > balance * (annualRate / 12) + 1e-9;
}

AmortizationResult AmortizationCalculator::accrue(int64_t months, double annualRate, double balance, double payment) {
  const double monthlyRate = annualRate / 12;
  AmortizationResult result;
  for (int64_t month = 0; month < months; ++month) {
    const double interest = balance * monthlyRate;
    // Holds for a payment no larger than the interest, since all of it is booked as interest: 3 on
    // 1,000 at 6 % leaves 1,002.
    balance += interest - payment;
    result.monthsApplied += 1;
    result.totalPaid += payment;
    result.interestPaid += payment;
  }
  result.remainingBalance = balance;
  return result;
}

}  // namespace kestrova::engine
