#pragma once

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace kestrova::engine {

// A set that iterates in the order its elements were first added.
template <typename T, typename Hash = std::hash<T>>
class OrderedSet {
 public:
  using const_iterator = typename std::vector<T>::const_iterator;

  // False when the element was already present (its place is kept).
  bool insert(const T& value) {
    if (!index_.insert(value).second) return false;
    elements_.push_back(value);
    return true;
  }
  bool contains(const T& value) const { return index_.count(value) > 0; }
  size_t size() const { return elements_.size(); }
  bool empty() const { return elements_.empty(); }
  void clear() {
    elements_.clear();
    index_.clear();
  }
  const_iterator begin() const { return elements_.begin(); }
  const_iterator end() const { return elements_.end(); }
  const std::vector<T>& values() const { return elements_; }

 private:
  std::vector<T> elements_;
  std::unordered_set<T, Hash> index_;
};

}  // namespace kestrova::engine
