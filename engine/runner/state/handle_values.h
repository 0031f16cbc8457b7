#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "engine/runner/state/entity_handles.h"

namespace kestrova::engine {

// A value or none for each handle of a run's numbering, kept in a vector by handle.
template <typename T>
class HandleValues {
 public:
  HandleValues() = default;
  HandleValues(const HandleValues&) = default;
  HandleValues& operator=(const HandleValues&) = default;
  // A moved-from one holds nothing, so that its look-ups stay within its slots.
  HandleValues(HandleValues&& other) noexcept
      : values_(std::exchange(other.values_, {})),
        slots_(std::exchange(other.slots_, 0)),
        count_(std::exchange(other.count_, 0)) {}
  HandleValues& operator=(HandleValues&& other) noexcept {
    values_ = std::exchange(other.values_, {});
    slots_ = std::exchange(other.slots_, 0);
    count_ = std::exchange(other.count_, 0);
    return *this;
  }

  T* find(EntityHandle handle) { return handle < slots_ && values_[handle] ? &*values_[handle] : nullptr; }
  const T* find(EntityHandle handle) const { return handle < slots_ && values_[handle] ? &*values_[handle] : nullptr; }
  // The value, made default when the handle has none.
  T& entry(EntityHandle handle) {
    if (handle >= slots_) growTo(handle);
    std::optional<T>& value = values_[handle];
    if (!value) {
      value.emplace();
      ++count_;
    }
    return *value;
  }
  void set(EntityHandle handle, T value) {
    if (handle >= slots_) growTo(handle);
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
  void growTo(EntityHandle handle) {
    values_.resize(static_cast<size_t>(handle) + 1);
    slots_ = values_.size();
  }

  std::vector<std::optional<T>> values_;
  // values_.size(), kept apart: every look-up compares with it, and the vector's own size divides
  // by the size of a slot.
  size_t slots_ = 0;
  size_t count_ = 0;
};

}  // namespace kestrova::engine
