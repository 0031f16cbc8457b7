#pragma once

#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/state/entity_type.h"

namespace kestrova::engine {

// How an investment account's balance divides over holding kinds. The order of the kinds is
// the order of the holdings and their numbering.
class EntityAllocation {
 public:
  // Throws ArgumentError unless the fractions sum to 1.0 within 0.0001.
  explicit EntityAllocation(OrderedMap<EntityType, double> percentages);
  // Pairs the lists; a repeated type keeps its first place and takes the later fraction.
  static EntityAllocation fromLists(const std::vector<EntityType>& types, const std::vector<double>& percentages);

  const OrderedMap<EntityType, double>& percentages() const { return percentages_; }
  // 0 for a kind that is not in the allocation.
  double getPercentage(EntityType type) const;

  bool operator==(const EntityAllocation&) const = default;

 private:
  OrderedMap<EntityType, double> percentages_;
};

}  // namespace kestrova::engine
