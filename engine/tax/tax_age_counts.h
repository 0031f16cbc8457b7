#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova::engine {

// Age N to the number of household members at least N years old, held by age so that a rule's
// look-up is one index. An age without an entry has no count.
class TaxAgeCounts {
 public:
  TaxAgeCounts() = default;
  // An entry for every age from 0 to the last of `countsByAge`.
  explicit TaxAgeCounts(const std::vector<double>& countsByAge);
  // Entries for the listed ages only; a later entry for an age replaces an earlier one.
  // ArgumentError for a negative age.
  TaxAgeCounts(std::initializer_list<std::pair<int64_t, double>> counts);

  // The count of `age`; null when the age has no entry.
  const double* find(int64_t age) const;
  // The number of ages with an entry.
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::vector<std::optional<double>> countsByAge_;
  size_t size_ = 0;
};

}  // namespace kestrova::engine
