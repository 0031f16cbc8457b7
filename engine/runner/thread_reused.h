#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "engine/base/thread_spares.h"

namespace kestrova::engine {

// An object taken from the thread's spares, or made when there is none; cleared and given back
// when done, so that a later run on the thread finds the storage this one grew. T has clear().
template <typename T, std::size_t Capacity>
class ThreadReused {
 public:
  ThreadReused() : value_(ThreadSpares<T, Capacity>::take()) {
    if (!value_) value_ = std::make_unique<T>();
  }
  ~ThreadReused() {
    value_->clear();
    ThreadSpares<T, Capacity>::giveBack(std::move(value_));
  }
  ThreadReused(const ThreadReused&) = delete;
  ThreadReused& operator=(const ThreadReused&) = delete;

  T& operator*() const { return *value_; }
  T* operator->() const { return value_.get(); }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace kestrova::engine
