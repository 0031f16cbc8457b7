#pragma once

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <exception>
#include <optional>

namespace kestrova::app::workers::testing {

// A task's value, or its error, once it has ended; the task runs in a nested event loop.
// QCoro::waitFor itself never returns when the task throws.
template <typename T>
struct Ended {
  std::optional<T> value;
  std::exception_ptr error;
};

template <typename T>
Ended<T> waitUntilEnded(QCoro::Task<T> task) {
  auto catching = [](QCoro::Task<T> awaited) -> QCoro::Task<Ended<T>> {
    Ended<T> ended;
    try {
      ended.value = co_await awaited;
    } catch (...) {
      ended.error = std::current_exception();
    }
    co_return ended;
  };
  return QCoro::waitFor(catching(std::move(task)));
}

}  // namespace kestrova::app::workers::testing
