#pragma once

#include <cstdint>

#include "engine/base/date_time.h"

namespace kestrova::engine {

// The level monthly payment that pays `balance` off in the months of a fixed-rate loan's term
// left at `asOf`, at least one, as the runner schedules it.
double scheduledLoanMonthlyPayment(const DateTime& asOf, const DateTime& loanStartDate, int64_t termMonths,
                                   double annualRate, double balance);

}  // namespace kestrova::engine
