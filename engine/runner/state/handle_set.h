#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/runner/state/entity_handles.h"

namespace kestrova::engine {

// Handles of a run's numbering, each once, in the order they were first entered; whether one is
// in the set is read by its number, so neither a look-up nor the walk after one hashes an id.
class HandleSet {
 public:
  using const_iterator = std::vector<EntityHandle>::const_iterator;

  // False when the handle was already in the set (its place is kept).
  bool insert(EntityHandle handle) {
    if (handle >= members_.size()) members_.resize(static_cast<size_t>(handle) + 1, 0);
    if (members_[handle] != 0) return false;
    members_[handle] = 1;
    order_.push_back(handle);
    return true;
  }
  bool contains(EntityHandle handle) const { return handle < members_.size() && members_[handle] != 0; }
  size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  void clear() {
    for (const EntityHandle handle : order_) members_[handle] = 0;
    order_.clear();
  }
  const std::vector<EntityHandle>& inOrder() const { return order_; }
  const_iterator begin() const { return order_.begin(); }
  const_iterator end() const { return order_.end(); }

 private:
  std::vector<EntityHandle> order_;
  std::vector<uint8_t> members_;
};

}  // namespace kestrova::engine
