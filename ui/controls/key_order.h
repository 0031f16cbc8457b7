#pragma once

#include <set>
#include <vector>

namespace kestrova::ui {

template <typename Key>
bool keysRepeat(const std::vector<Key>& keys) {
  return std::set<Key>(keys.begin(), keys.end()).size() != keys.size();
}

// The keys of `keys` that `other` holds too, in the order of `keys`.
template <typename Key>
std::vector<Key> keysInCommon(const std::vector<Key>& keys, const std::vector<Key>& other) {
  const std::set<Key> others(other.begin(), other.end());
  std::vector<Key> common;
  for (const Key& key : keys) {
    if (others.contains(key)) common.push_back(key);
  }
  return common;
}

// Whether one set of keys becomes the other by removing and inserting keys alone: each key once,
// and the keys both hold in the same order.
template <typename Key>
bool keysChangeInPlace(const std::vector<Key>& before, const std::vector<Key>& after) {
  return !keysRepeat(before) && !keysRepeat(after) && keysInCommon(before, after) == keysInCommon(after, before);
}

}  // namespace kestrova::ui
