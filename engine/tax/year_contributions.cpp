/*
 * Finds owners by linear search over the slots in use and refills cleared spares before the vector
 * grows.
 */
#include "engine/tax/year_contributions.h"

#include <algorithm>

namespace kestrova::engine {

size_t YearContributions::placeOf(std::string_view ownerId) {
  for (size_t place = 0; place < used_; ++place) {
    if (owners_[place].ownerId == ownerId) return place;
  }
  // Growing may move the owners: references to a ByType can dangle afterwards, while places stay
  // valid.
  if (used_ == owners_.size()) owners_.emplace_back();
  owners_[used_].ownerId.assign(ownerId);
  return used_++;
}

const YearContributions::ByType* YearContributions::find(std::string_view ownerId) const {
  const auto owner = std::find_if(begin(), end(), [&](const Owner& entry) { return entry.ownerId == ownerId; });
  return owner != end() ? &owner->byType : nullptr;
}

void YearContributions::clear() {
  // Emptied here because placeOf resets only the id of a slot it reuses.
  for (size_t place = 0; place < used_; ++place) owners_[place].byType.clear();
  used_ = 0;
}

}  // namespace kestrova::engine
