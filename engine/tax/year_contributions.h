#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ordered_map.h"
#include "engine/tax/retirement_contribution_type.h"

namespace kestrova::engine {

// One year's contributions by owner and plan kind, the owners in the order they first
// contributed. Cleared, it keeps the owners' storage for the owners of a later run.
class YearContributions {
 public:
  using ByType = OrderedMap<RetirementContributionType, double>;
  struct Owner {
    std::string ownerId;
    ByType byType;
  };

  // The owner's contributions, added empty at the end when the owner has none.
  ByType& operator[](std::string_view ownerId) { return owners_[placeOf(ownerId)].byType; }
  // Where the owner stands, added as for operator[]; an owner keeps its place until clear.
  size_t placeOf(std::string_view ownerId);
  ByType& atPlace(size_t place) { return owners_[place].byType; }
  // Null when the owner has no contributions.
  const ByType* find(std::string_view ownerId) const;

  bool empty() const { return used_ == 0; }
  const Owner* begin() const { return owners_.data(); }
  const Owner* end() const { return owners_.data() + used_; }

  void clear();

 private:
  // The first `used_` are the year's owners; the rest are cleared spares.
  std::vector<Owner> owners_;
  size_t used_ = 0;
};

}  // namespace kestrova::engine
