/*
 * Stores counts in a vector indexed by age, where an empty slot marks an age without an entry, so
 * an entry of 0 stays distinct from none.
 */
#include "engine/tax/tax_age_counts.h"

#include <string>

#include "engine/base/errors.h"

namespace kestrova::engine {

TaxAgeCounts::TaxAgeCounts(const std::vector<double>& countsByAge)
    : countsByAge_(countsByAge.begin(), countsByAge.end()), size_(countsByAge.size()) {}

TaxAgeCounts::TaxAgeCounts(std::initializer_list<std::pair<int64_t, double>> counts) {
  for (const auto& [age, count] : counts) {
    if (age < 0) throw ArgumentError("Age count for negative age " + std::to_string(age));
    const auto index = static_cast<size_t>(age);
    if (index >= countsByAge_.size()) countsByAge_.resize(index + 1);
    // Counted only when the slot was empty: {65, 1} then {65, 2} leaves one entry, with count 2.
    if (!countsByAge_[index]) ++size_;
    countsByAge_[index] = count;
  }
}

const double* TaxAgeCounts::find(int64_t age) const {
  if (age < 0 || age >= static_cast<int64_t>(countsByAge_.size())) return nullptr;
  const std::optional<double>& count = countsByAge_[static_cast<size_t>(age)];
  return count ? &*count : nullptr;
}

}  // namespace kestrova::engine
