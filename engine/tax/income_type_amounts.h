#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>

#include "engine/base/errors.h"
#include "engine/state/income_type.h"

namespace kestrova::engine {

// Amounts by income type, in the order each type was first added. The value holds a place for
// every type: a year's breakdown and each trial of its settlement fill or copy one, and neither
// allocates. Only the first size_ places are ever read, so construction leaves the places unset
// and a copy takes only the places in use.
class IncomeTypeAmounts {
 public:
  struct value_type {
    IncomeType first;
    double second;
    bool operator==(const value_type&) const = default;
  };
  using const_iterator = const value_type*;

  // User-provided so that even a value-initialized one does not zero its places.
  IncomeTypeAmounts() {}
  IncomeTypeAmounts(std::initializer_list<value_type> entries) {
    for (const auto& [type, amount] : entries) insertOrAssign(type, amount);
  }
  IncomeTypeAmounts(const IncomeTypeAmounts& other) : size_(other.size_) {
    std::copy(other.begin(), other.end(), entries_.begin());
  }
  IncomeTypeAmounts& operator=(const IncomeTypeAmounts& other) {
    if (this == &other) return *this;
    size_ = other.size_;
    std::copy(other.begin(), other.end(), entries_.begin());
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const_iterator begin() const { return entries_.data(); }
  const_iterator end() const { return entries_.data() + size_; }

  const double* find(IncomeType type) const {
    const size_t position = positionOf(type);
    return position == size_ ? nullptr : &entries_[position].second;
  }
  const double& at(IncomeType type) const {
    if (const double* amount = find(type)) return *amount;
    throw ArgumentError("Key not found in map", "key");
  }

  // The amount of `type`, added as 0 at the end when absent.
  double& operator[](IncomeType type) {
    const size_t position = positionOf(type);
    if (position == size_) entries_[size_++] = {type, 0.0};
    return entries_[position].second;
  }
  void insertOrAssign(IncomeType type, double amount) { (*this)[type] = amount; }

  // Removes `type`; later entries keep their order.
  bool erase(IncomeType type) {
    const size_t position = positionOf(type);
    if (position == size_) return false;
    const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(position);
    std::move(first + 1, entries_.begin() + static_cast<std::ptrdiff_t>(size_), first);
    --size_;
    return true;
  }
  void clear() { size_ = 0; }

  bool operator==(const IncomeTypeAmounts& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
  }

 private:
  // The position of `type`, or size_ when absent.
  size_t positionOf(IncomeType type) const {
    size_t position = 0;
    while (position < size_ && entries_[position].first != type) ++position;
    return position;
  }

  // Each type holds one entry at most.
  std::array<value_type, incomeTypeNames.names.size()> entries_;
  size_t size_ = 0;
};

}  // namespace kestrova::engine
