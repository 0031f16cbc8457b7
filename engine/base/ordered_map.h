#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace kestrova::engine {

namespace ordered_map_detail {

// A number that no other change of keys in the process gets. Relaxed: only its uniqueness counts,
// and nothing else is published through it.
inline uint64_t freshKeyRevision() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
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

// The index's hash and equality: for string keys they take views as well, so that a view finds
// its key without a key being built.
template <typename K, typename Hash>
struct Index {
  using type = std::unordered_map<K, size_t, Hash>;
};
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
template <>
struct Index<std::string, std::hash<std::string>> {
  using type = std::unordered_map<std::string, size_t, StringHash, std::equal_to<>>;
};

}  // namespace ordered_map_detail

// A map that iterates in insertion order. Assigning to an existing key keeps its place. A map of
// string keys also looks up, and adds, by a view of a key.
template <typename K, typename V, typename Hash = std::hash<K>>
class OrderedMap {
  // A view that stands for a key: a std::string_view for string keys.
  template <typename View>
  static constexpr bool isKeyView = std::same_as<K, std::string>&& std::same_as<View, std::string_view>;

 public:
  using value_type = std::pair<K, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& [key, value] : entries) insertOrAssign(key, value);
  }
  OrderedMap(const OrderedMap& other)
      : entries_(other.entries_),
        index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr),
        keyRevision_(other.keyRevision_) {}
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) *this = OrderedMap(other);
    return *this;
  }
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(OrderedMap&&) noexcept = default;
  ~OrderedMap() = default;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  bool contains(const K& key) const { return positionOf(key) != absent; }
  template <typename View>
  requires isKeyView<View>
  bool contains(const View& key) const { return positionOf(key) != absent; }

  // Names the keys and their order: it changes whenever a key is added or removed and at no other
  // time, a copy keeps it, and two maps of one revision hold the same keys in the same order.
  // Lets a caller keep what it worked out per position for as long as the keys stay.
  uint64_t keyRevision() const { return keyRevision_.value; }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  const V* find(const K& key) const { return valueAt(positionOf(key)); }
  V* find(const K& key) { return valueAt(positionOf(key)); }
  template <typename View>
  requires isKeyView<View>
  const V* find(const View& key) const { return valueAt(positionOf(key)); }
  template <typename View>
  requires isKeyView<View> V* find(const View& key) { return valueAt(positionOf(key)); }

  const V& at(const K& key) const {
    if (const V* value = find(key)) return *value;
    throw ArgumentError("Key not found in map", "key");
  }

  // The value of `key`, inserted default-constructed at the end when absent.
  V& operator[](const K& key) { return valueOrAdded(key); }
  template <typename View>
  requires isKeyView<View> V& operator[](const View& key) { return valueOrAdded(key); }

  void insertOrAssign(const K& key, V value) { (*this)[key] = std::move(value); }

  // Removes `key`; later entries keep their order. Linear in the map's size: every later entry
  // moves up one place and is indexed again, so erasing many keys one at a time is quadratic.
  bool erase(const K& key) {
    const size_t position = positionOf(key);
    if (position == absent) return false;
    // `key` may be the erased entry's own key: unindexed before the entry goes.
    if (index_) index_->erase(key);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    if (indexed()) {
      reindexFrom(position);
    } else {
      index_.reset();
    }
    keyRevision_.value = ordered_map_detail::freshKeyRevision();
    return true;
  }

  void clear() {
    entries_.clear();
    index_.reset();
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
  using Index = typename ordered_map_detail::Index<K, Hash>::type;

  // Up to this many keys a look-up scans the entries, which costs less than hashing the key and
  // spares small maps (most of them) the index's memory.
  static constexpr size_t scannedSize = 8;
  static constexpr size_t absent = static_cast<size_t>(-1);

  bool indexed() const { return entries_.size() > scannedSize; }

  template <typename Key>
  size_t positionOf(const Key& key) const {
    if (index_) {
      const auto it = index_->find(key);
      return it == index_->end() ? absent : it->second;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) return i;
    }
    return absent;
  }

  const V* valueAt(size_t position) const { return position == absent ? nullptr : &entries_[position].second; }
  V* valueAt(size_t position) { return position == absent ? nullptr : &entries_[position].second; }

  template <typename Key>
  V& valueOrAdded(const Key& key) {
    if (V* value = find(key)) return *value;
    entries_.emplace_back(K(key), V{});
    if (indexed()) {
      if (!index_) {
        index_ = std::make_unique<Index>();
        reindexFrom(0);
      } else {
        index_->emplace(entries_.back().first, entries_.size() - 1);
      }
    }
    keyRevision_.value = ordered_map_detail::freshKeyRevision();
    return entries_.back().second;
  }

  void reindexFrom(size_t position) {
    for (size_t i = position; i < entries_.size(); ++i) (*index_)[entries_[i].first] = i;
  }

  std::vector<value_type> entries_;
  // Each key's position, kept only while the map holds more than `scannedSize` keys: an empty or
  // small map makes, moves and destroys no index.
  std::unique_ptr<Index> index_;
  // Every map without keys has revision 0.
  ordered_map_detail::KeyRevision keyRevision_;
};

}  // namespace kestrova::engine
