/*
 * Stops a projection with a StateError as soon as a checked figure is Infinity or NaN, since
 * std::isfinite rejects both. One check covers a whole set of entities and its totals, the others
 * a single payment or value; all end in the same message format.
 */
#include "engine/runner/finite_run_figures.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

[[noreturn]] void throwTooLarge(int64_t year, std::string_view what, double amount) {
  throw StateError(fmt::format("Projection figures are too large in {}: {} is {}.", year, what, doubleText(amount)));
}

[[noreturn]] void throwValueTooLarge(int64_t year, const Entity& entity) {
  throwTooLarge(year, "the value of " + entity.id, entity.value);
}

}  // namespace

void requireFiniteRunFigures(const RunEntities& entities, int64_t year) {
  // Entities go before the totals because one bad value spoils the sum too, and the message should
  // name the entity. The first offender in the entities' order is reported, its plain value before
  // its adjusted one.
  for (const auto& [id, entity] : entities) {
    if (!std::isfinite(entity->value)) throwValueTooLarge(year, *entity);
    if (!std::isfinite(entity->inflationAdjustedValue)) {
      throwTooLarge(year, "the inflation-adjusted value of " + id, entity->inflationAdjustedValue);
    }
  }
  // Values that are each finite can still overflow when summed.
  if (const double netWorth = entities.netWorth(); !std::isfinite(netWorth)) {
    throwTooLarge(year, "the net worth", netWorth);
  }
  if (const double adjusted = entities.inflationAdjustedNetWorth(); !std::isfinite(adjusted)) {
    throwTooLarge(year, "the inflation-adjusted net worth", adjusted);
  }
}

// The year in the message is taken in UTC.
void requireFinitePayment(double amount, std::string_view payment, const DateTime& time) {
  if (!std::isfinite(amount)) throwTooLarge(time.toUtc().year(), payment, amount);
}

void requireFiniteValue(const Entity& entity, const DateTime& time) {
  // The year is worked out only for the message: this runs at every valuation.
  if (!std::isfinite(entity.value)) throwValueTooLarge(time.toUtc().year(), entity);
}

}  // namespace kestrova::engine
