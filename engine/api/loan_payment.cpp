/*
 * Hands the loan's start, term, rate and balance on unchanged, so the payment is exactly what the
 * runner's amortization calculator computes.
 */
#include "engine/api/loan_payment.h"

#include "engine/runner/setup/amortization_calculator.h"

namespace kestrova::engine {

double scheduledLoanMonthlyPayment(const DateTime& asOf, const DateTime& loanStartDate, int64_t termMonths,
                                   double annualRate, double balance) {
  return AmortizationCalculator::scheduledMonthlyPayment(asOf, loanStartDate, termMonths, annualRate, balance);
}

}  // namespace kestrova::engine
