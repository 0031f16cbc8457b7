/*
 * Remembers scheduled monthly payments: the inputs of a call are packed into a key, earlier keys
 * are searched in order, and only a miss runs the calculator and appends its result.
 */
#include "engine/runner/setup/scheduled_loan_payments.h"

#include "engine/runner/setup/amortization_calculator.h"

namespace kestrova::engine {

double ScheduledLoanPayments::paymentOf(const DateTime& asOf, const AssetLoanTerms& loan) {
  // Rate and balance are compared by their bits, so a NaN matches itself instead of adding an
  // entry at each call; 0.0 and -0.0 get separate entries.
  const Inputs inputs{.asOfMicros = asOf.microsecondsSinceEpoch(),
                      .asOfIsUtc = asOf.isUtc(),
                      .loanStartMicros = loan.startDate.microsecondsSinceEpoch(),
                      .loanStartIsUtc = loan.startDate.isUtc(),
                      .termMonths = loan.termMonths,
                      .rateBits = std::bit_cast<uint64_t>(loan.annualInterestRate),
                      .balanceBits = std::bit_cast<uint64_t>(loan.currentBalance)};
  for (const auto& [known, payment] : payments_) {
    if (known == inputs) return payment;
  }
  const double payment = AmortizationCalculator::scheduledMonthlyPayment(asOf, loan.startDate, loan.termMonths,
                                                                         loan.annualInterestRate, loan.currentBalance);
  payments_.emplace_back(inputs, payment);
  return payment;
}

}  // namespace kestrova::engine
