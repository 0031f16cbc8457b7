#pragma once

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/state/asset_loan_terms.h"

namespace kestrova::engine {

// The level payments of the loans that name none, as one run has worked them out: a loan's
// terms never change in a run, and its start date is often local, which makes its months costly
// to count at every instalment. Belongs to its run; holds an entry per loan of the plan.
class ScheduledLoanPayments {
 public:
  // AmortizationCalculator::scheduledMonthlyPayment over the months of the term left at `asOf`.
  double paymentOf(const DateTime& asOf, const AssetLoanTerms& loan);

 private:
  // Every input of a payment; dates with their zone flag, since their calendar months are read
  // in their own zone.
  struct Inputs {
    int64_t asOfMicros = 0;
    bool asOfIsUtc = false;
    int64_t loanStartMicros = 0;
    bool loanStartIsUtc = false;
    int64_t termMonths = 0;
    uint64_t rateBits = 0;
    uint64_t balanceBits = 0;

    bool operator==(const Inputs&) const = default;
  };

  // A run pays a loan or two: a short list, searched from the start.
  std::vector<std::pair<Inputs, double>> payments_;
};

}  // namespace kestrova::engine
