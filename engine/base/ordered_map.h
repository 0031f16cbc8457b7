#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {

namespace ordered_map_detail {

// A number that no other change of keys in the process gets: the thread's serial number above
// its own count, so that threads never wait on each other for one.
inline uint64_t freshKeyRevision() {
  static std::atomic<uint64_t> threads{0};
  thread_local const uint64_t thread = threads.fetch_add(1, std::memory_order_relaxed) + 1;
  thread_local uint64_t count = 0;
  return (thread << 40) | ++count;
}

// Moves like a number that its source gives up, since a moved-from map holds no keys.
struct KeyRevision {
  uint64_t value = 0;

  KeyRevision() = default;
  KeyRevision(const KeyRevision&) = default;
  KeyRevision& operator=(const KeyRevision&) = default;
  KeyRevision(KeyRevision&& other) noexcept : value(std::exchange(other.value, 0)) {}
  KeyRevision& operator=(KeyRevision&& other) noexcept {
    value = std::exchange(other.value, 0);
    return *this;
  }
};

}  // namespace ordered_map_detail

// A map that iterates in insertion order. Assigning to an existing key keeps its place.
template <typename K, typename V, typename Hash = std::hash<K>>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& [key, value] : entries) insertOrAssign(key, value);
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(const K& key) const { return positionOf(key) != absent; }

  // Names the keys and their order: it changes whenever a key is added or removed and at no other
  // time, a copy keeps it, and two maps of one revision hold the same keys in the same order.
  // Lets a caller keep what it worked out per position for as long as the keys stay.
  uint64_t keyRevision() const { return keyRevision_.value; }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  const V* find(const K& key) const {
    const size_t position = positionOf(key);
    return position == absent ? nullptr : &entries_[position].second;
  }
  V* find(const K& key) {
    const size_t position = positionOf(key);
    return position == absent ? nullptr : &entries_[position].second;
  }

  const V& at(const K& key) const {
    if (const V* value = find(key)) return *value;
    throw ArgumentError("Key not found in map", "key");
  }

  // The value of `key`, inserted default-constructed at the end when absent.
  V& operator[](const K& key) {
    if (V* value = find(key)) return *value;
    entries_.emplace_back(key, V{});
    if (indexed()) {
      if (index_.empty()) {
        reindexFrom(0);
      } else {
        index_.emplace(key, entries_.size() - 1);
      }
    }
    keyRevision_.value = ordered_map_detail::freshKeyRevision();
    return entries_.back().second;
  }

  void insertOrAssign(const K& key, V value) { (*this)[key] = std::move(value); }

  // Removes `key`; later entries keep their order. Linear in the map's size: every later entry
  // moves up one place and is indexed again, so erasing many keys one at a time is quadratic.
  bool erase(const K& key) {
    const size_t position = positionOf(key);
    if (position == absent) return false;
    if (indexed()) index_.erase(key);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    if (indexed()) {
      reindexFrom(position);
    } else {
      index_.clear();
    }
    keyRevision_.value = ordered_map_detail::freshKeyRevision();
    return true;
  }

  void clear() {
    entries_.clear();
    index_.clear();
    keyRevision_.value = 0;
  }

  std::vector<K> keys() const {
    std::vector<K> result;
    result.reserve(entries_.size());
    for (const auto& entry : entries_) result.push_back(entry.first);
    return result;
  }

  bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

 private:
  // Up to this many keys a look-up scans the entries, which costs less than hashing the key and
  // spares small maps (most of them) the index's memory.
  static constexpr size_t scannedSize = 8;
  static constexpr size_t absent = static_cast<size_t>(-1);

  bool indexed() const { return entries_.size() > scannedSize; }

  size_t positionOf(const K& key) const {
    if (indexed()) {
      const auto it = index_.find(key);
      return it == index_.end() ? absent : it->second;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) return i;
    }
    return absent;
  }

  void reindexFrom(size_t position) {
    for (size_t i = position; i < entries_.size(); ++i) index_[entries_[i].first] = i;
  }

  std::vector<value_type> entries_;
  // Each key's position, kept only while the map holds more than `scannedSize` keys.
  std::unordered_map<K, size_t, Hash> index_;
  // Every map without keys has revision 0.
  ordered_map_detail::KeyRevision keyRevision_;
};

}  // namespace kestrova::engine
