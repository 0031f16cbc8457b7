#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/runner/holding_handles.h"

namespace kestrova::engine {

// A map from holding id to T kept as a vector indexed by the ids' handles in a HoldingHandles
// table. Looked up by id it hashes the id once, as a hash map would; looked up by handle it hashes
// nothing. A copy shares the table, so handles taken from one answer in the other.
template <typename T>
class HandleSlots {
 public:
  HandleSlots() : table_(std::make_shared<HoldingHandles>()) {}
  explicit HandleSlots(std::shared_ptr<HoldingHandles> table) : table_(std::move(table)) {}

  HoldingHandles& table() const { return *table_; }
  const std::shared_ptr<HoldingHandles>& sharedTable() const { return table_; }
  // Empties the slots and numbers them by `table` from now on.
  void reset(std::shared_ptr<HoldingHandles> table) {
    clear();
    table_ = std::move(table);
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  T* find(HoldingHandle handle) { return handle < values_.size() && values_[handle] ? &*values_[handle] : nullptr; }
  const T* find(HoldingHandle handle) const {
    return handle < values_.size() && values_[handle] ? &*values_[handle] : nullptr;
  }
  T* find(const std::string& id) {
    const auto handle = table_->find(id);
    return handle ? find(*handle) : nullptr;
  }
  const T* find(const std::string& id) const {
    const auto handle = table_->find(id);
    return handle ? find(*handle) : nullptr;
  }
  bool contains(const std::string& id) const { return find(id) != nullptr; }
  size_t count(const std::string& id) const { return contains(id) ? 1 : 0; }
  const T& at(const std::string& id) const {
    if (const T* value = find(id)) return *value;
    throw std::out_of_range("HandleSlots::at: " + id);
  }

  // The value under the handle, default-made when absent.
  T& operator[](HoldingHandle handle) {
    if (handle >= values_.size()) values_.resize(static_cast<size_t>(handle) + 1);
    std::optional<T>& slot = values_[handle];
    if (!slot) {
      slot.emplace();
      ++count_;
    }
    return *slot;
  }
  T& operator[](const std::string& id) { return (*this)[table_->intern(id)]; }
  void insert_or_assign(HoldingHandle handle, T value) {
    if (handle >= values_.size()) values_.resize(static_cast<size_t>(handle) + 1);
    std::optional<T>& slot = values_[handle];
    if (!slot) ++count_;
    slot = std::move(value);
  }
  void insert_or_assign(const std::string& id, T value) { insert_or_assign(table_->intern(id), std::move(value)); }
  // Sets the value only where there is none.
  void emplace(const std::string& id, T value) {
    const HoldingHandle handle = table_->intern(id);
    if (find(handle) == nullptr) insert_or_assign(handle, std::move(value));
  }

  bool erase(HoldingHandle handle) {
    if (find(handle) == nullptr) return false;
    values_[handle].reset();
    --count_;
    return true;
  }
  bool erase(const std::string& id) {
    const auto handle = table_->find(id);
    return handle && erase(*handle);
  }
  void clear() {
    for (std::optional<T>& slot : values_) slot.reset();
    count_ = 0;
  }

  // Equal when both hold the same ids with equal values, whatever their tables.
  bool operator==(const HandleSlots& other) const {
    if (count_ != other.count_) return false;
    for (HoldingHandle handle = 0; handle < values_.size(); ++handle) {
      if (!values_[handle]) continue;
      const T* theirs = table_ == other.table_ ? other.find(handle) : other.find(table_->id(handle));
      if (theirs == nullptr || !(*theirs == *values_[handle])) return false;
    }
    return true;
  }

  // Visits the entries as (id, value) pairs in the order their ids got handles.
  template <typename Slots, typename Value>
  class Iterator {
   public:
    Iterator(Slots& slots, size_t handle) : slots_(&slots), handle_(handle) { skipEmpty(); }
    std::pair<const std::string&, Value&> operator*() const {
      return {slots_->table_->id(static_cast<HoldingHandle>(handle_)), *slots_->values_[handle_]};
    }
    Iterator& operator++() {
      ++handle_;
      skipEmpty();
      return *this;
    }
    bool operator==(const Iterator& other) const { return handle_ == other.handle_; }

   private:
    void skipEmpty() {
      while (handle_ < slots_->values_.size() && !slots_->values_[handle_]) ++handle_;
    }
    Slots* slots_;
    size_t handle_;
  };
  using iterator = Iterator<HandleSlots, T>;
  using const_iterator = Iterator<const HandleSlots, const T>;

  iterator begin() { return {*this, 0}; }
  iterator end() { return {*this, values_.size()}; }
  const_iterator begin() const { return {*this, 0}; }
  const_iterator end() const { return {*this, values_.size()}; }

 private:
  std::shared_ptr<HoldingHandles> table_;
  std::vector<std::optional<T>> values_;
  size_t count_ = 0;
};

}  // namespace kestrova::engine
