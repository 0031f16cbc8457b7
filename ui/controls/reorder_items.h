#pragma once

#include <cstddef>
#include <vector>

namespace kestrova::ui {

// A copy of `items` with the element at `oldIndex` moved before the element that stood at
// `newIndex` (an insert-before position in the old list: `items.size()` moves it to the end).
// The input is never changed.
template <typename T>
std::vector<T> reorderItems(const std::vector<T>& items, size_t oldIndex, size_t newIndex) {
  std::vector<T> result = items;
  if (oldIndex < newIndex) --newIndex;
  T moved = std::move(result[oldIndex]);
  result.erase(result.begin() + static_cast<std::ptrdiff_t>(oldIndex));
  result.insert(result.begin() + static_cast<std::ptrdiff_t>(newIndex), std::move(moved));
  return result;
}

}  // namespace kestrova::ui
