/*
 * Holds fractions by entity type and refuses a set that does not add up to one. Both ways of
 * building end in the constructor, which does the sum check.
 */
#include "engine/state/entity_allocation.h"

#include <cmath>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {

EntityAllocation::EntityAllocation(OrderedMap<EntityType, double> percentages) : percentages_(std::move(percentages)) {
  double sum = 0.0;
  for (const auto& [type, fraction] : percentages_) sum += fraction;
  // The tolerance absorbs rounding in the sum, but three times 0.333 gives 0.999 and throws, as
  // does an empty map with its sum of 0.
  if (std::fabs(sum - 1.0) > 0.0001) {
    throw ArgumentError("Percentages must sum to 100% (1.0), got " + doubleText(sum));
  }
}

EntityAllocation EntityAllocation::fromLists(const std::vector<EntityType>& types,
                                             const std::vector<double>& percentages) {
  if (types.size() != percentages.size()) {
    throw ArgumentError("Types and percentages lists must have the same length");
  }
  OrderedMap<EntityType, double> map;
  // Repeats collapse before the sum is checked: stock 0.5, cash 0.6, stock 0.4 leaves 0.4 + 0.6
  // and passes.
  for (size_t i = 0; i < types.size(); ++i) map.insertOrAssign(types[i], percentages[i]);
  return EntityAllocation(std::move(map));
}

double EntityAllocation::getPercentage(EntityType type) const {
  const double* fraction = percentages_.find(type);
  return fraction ? *fraction : 0.0;
}

}  // namespace kestrova::engine
