#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine/runner/entity_handles.h"

namespace kestrova::engine {

// A value or none for each handle of a run's numbering, kept in a vector by handle.
template <typename T>
class HandleValues {
 public:
  T* find(EntityHandle handle) { return handle < values_.size() && values_[handle] ? &*values_[handle] : nullptr; }
  const T* find(EntityHandle handle) const {
    return handle < values_.size() && values_[handle] ? &*values_[handle] : nullptr;
  }
  // The value, made default when the handle has none.
  T& entry(EntityHandle handle) {
    if (handle >= values_.size()) values_.resize(static_cast<size_t>(handle) + 1);
    std::optional<T>& value = values_[handle];
    if (!value) {
      value.emplace();
      ++count_;
    }
    return *value;
  }
  void set(EntityHandle handle, T value) {
    if (handle >= values_.size()) values_.resize(static_cast<size_t>(handle) + 1);
    std::optional<T>& slot = values_[handle];
    if (!slot) ++count_;
    slot = std::move(value);
  }
  void erase(EntityHandle handle) {
    if (find(handle) == nullptr) return;
    values_[handle].reset();
    --count_;
  }
  void clear() {
    for (std::optional<T>& value : values_) value.reset();
    count_ = 0;
  }
  size_t count() const { return count_; }

 private:
  std::vector<std::optional<T>> values_;
  size_t count_ = 0;
};

}  // namespace kestrova::engine
