#pragma once

#include <utility>

namespace kestrova::engine {

// Storage a part of a run borrows from the run's scratch for as long as it lives: it starts with
// what earlier runs grew, and goes back cleared, so that the next run need not allocate it again.
// Without a scratch it starts empty and is freed. T has clear().
template <typename T>
class ScratchLoan {
 public:
  explicit ScratchLoan(T* scratch) : scratch_(scratch) {
    if (scratch_ != nullptr) value_ = std::move(*scratch_);
  }
  ~ScratchLoan() {
    if (scratch_ == nullptr) return;
    value_.clear();
    *scratch_ = std::move(value_);
  }
  ScratchLoan(const ScratchLoan&) = delete;
  ScratchLoan& operator=(const ScratchLoan&) = delete;

  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T* scratch_;
  T value_;
};

}  // namespace kestrova::engine
