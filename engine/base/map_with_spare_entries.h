#pragma once

#include <utility>
#include <vector>

namespace kestrova::engine {

// A node-based map that keeps the entries it lets go of, so that filling it again after it was
// emptied takes their storage (keys' strings included) instead of allocating new entries.
template <typename Map>
class MapWithSpareEntries {
 public:
  Map& map() { return map_; }
  const Map& map() const { return map_; }

  // Empties the map, keeping its entries as spares.
  void clearKeepingEntries() {
    while (!map_.empty()) spares_.push_back(map_.extract(map_.begin()));
  }

  // Adds `key` with `value` in a spare entry when one is left. `key` must not be in the map.
  template <typename Key, typename Value>
  typename Map::iterator insertNew(Key&& key, Value&& value) {
    if (spares_.empty()) return map_.emplace(std::forward<Key>(key), std::forward<Value>(value)).first;
    typename Map::node_type entry = std::move(spares_.back());
    spares_.pop_back();
    entry.key() = std::forward<Key>(key);
    entry.mapped() = std::forward<Value>(value);
    return map_.insert(std::move(entry)).position;
  }

 private:
  Map map_;
  std::vector<typename Map::node_type> spares_;
};

}  // namespace kestrova::engine
