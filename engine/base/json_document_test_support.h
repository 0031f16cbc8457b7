#pragma once

// Deeply nested documents and a worker-sized stack to read them on, for the tests of every
// reader of outside documents.

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/base/json.h"

namespace kestrova::engine::testing {

// Runs `work` on a thread with the stack of a small worker, 1 MB, which a reader that recursed
// without bound would overflow, and passes on what it throws. std::thread cannot choose its
// stack size.
inline void runOnWorkerStack(const std::function<void()>& work) {
  constexpr std::size_t workerStackBytes = std::size_t{1} << 20;
  struct Call {
    const std::function<void()>* work;
    std::exception_ptr error;
  };
  Call call{&work, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, workerStackBytes);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* argument) -> void* {
        auto* call = static_cast<Call*>(argument);
        try {
          (*call->work)();
        } catch (...) {
          call->error = std::current_exception();
        }
        return nullptr;
      },
      &call);
  pthread_attr_destroy(&attributes);
  if (created != 0) throw std::runtime_error("Cannot start a thread with a small stack");
  pthread_join(thread, nullptr);
  if (call.error) std::rethrow_exception(call.error);
}

// `levels` arrays nested in one another around `inner`, as text: "[[inner]]" for two levels.
inline std::string nestedArraysText(std::size_t levels, const std::string& inner = "") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

// The same built in code, without ever passing through the parser's limit.
inline Json nestedArrays(std::size_t levels) {
  Json value = Json::array();
  for (std::size_t level = 1; level < levels; ++level) {
    Json outer = Json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

}  // namespace kestrova::engine::testing
