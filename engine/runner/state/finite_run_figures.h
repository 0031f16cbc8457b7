#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/runner/state/run_entities.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// Ends a run whose figures have left the range of a double, as amounts near 1e308 do once they
// grow: from then on every total is Infinity or NaN and nothing the run reports means anything.
// Checked once a year, at its end, on the run's entities: each value and inflation-adjusted
// value, then both net worths. Throws StateError "Projection figures are too large in <year>: "
// followed by what overflowed and its value.
void requireFiniteRunFigures(const RunEntities& entities, int64_t year);

// The same StateError, naming the year of `time`, for figures that must not be booked once they
// overflow: a payment ("the tax payment"), checked as each expense withdrawal and tax payment
// begins, since an infinite payment is neither paid nor a shortage of money; and a holding's
// value after its valuation, checked before its holding-period ledger takes it in. Inline, with
// the throw out of line: they run at every payment and valuation.
[[noreturn]] void throwPaymentTooLarge(double amount, std::string_view payment, const DateTime& time);
[[noreturn]] void throwHoldingValueTooLarge(const std::string& id, double value, const DateTime& time);
inline void requireFinitePayment(double amount, std::string_view payment, const DateTime& time) {
  if (!std::isfinite(amount)) [[unlikely]]
    throwPaymentTooLarge(amount, payment, time);
}
inline void requireFiniteValue(const std::string& id, double value, const DateTime& time) {
  if (!std::isfinite(value)) [[unlikely]]
    throwHoldingValueTooLarge(id, value, time);
}

}  // namespace kestrova::engine
