/*
 * Turns a figure that is Infinity or NaN into a StateError naming the year, the figure and its
 * value. requireFiniteRunFigures stops at the first one it meets, checking single entities before
 * the totals, so an overflowing holding is named rather than the net worth it spoils. The throwers
 * for payments and holding values build the same message, with the year read from the time in UTC.
 */
#include "engine/runner/state/finite_run_figures.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

[[noreturn]] void throwTooLarge(int64_t year, std::string_view what, double amount) {
  throw StateError(fmt::format("Projection figures are too large in {}: {} is {}.", year, what, doubleText(amount)));
}

[[noreturn]] void throwValueTooLarge(int64_t year, const std::string& id, double value) {
  throwTooLarge(year, "the value of " + id, value);
}

}  // namespace

void requireFiniteRunFigures(const RunEntities& entities, int64_t year) {
  for (const EntityHandle handle : entities.inOrder()) {
    const double value = entities.value(handle);
    if (!std::isfinite(value)) throwValueTooLarge(year, entities.fields(handle).id, value);
    const double adjusted = entities.inflationAdjustedValue(handle);
    if (!std::isfinite(adjusted))
      throwTooLarge(year, "the inflation-adjusted value of " + entities.id(handle), adjusted);
  }
  // Values that are each finite can still overflow when summed.
  if (const double netWorth = entities.netWorth(); !std::isfinite(netWorth)) {
    throwTooLarge(year, "the net worth", netWorth);
  }
  // Needs its own check, as this sum can overflow alone: two holdings worth 1 each with adjusted
  // values of 1e308 pass every check above.
  if (const double adjusted = entities.inflationAdjustedNetWorth(); !std::isfinite(adjusted)) {
    throwTooLarge(year, "the inflation-adjusted net worth", adjusted);
  }
}

void throwPaymentTooLarge(double amount, std::string_view payment, const DateTime& time) {
  throwTooLarge(time.toUtc().year(), payment, amount);
}

void throwHoldingValueTooLarge(const std::string& id, double value, const DateTime& time) {
  throwValueTooLarge(time.toUtc().year(), id, value);
}

}  // namespace kestrova::engine
