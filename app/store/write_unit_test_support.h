#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

namespace kestrova::app::testing {

// Runs the event loop until `task` has ended and yields its value or throws its error.
// QCoro::waitFor itself never returns when the task throws.
template <typename T>
T waitForTask(QCoro::Task<T> task) {
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  auto catching = [](QCoro::Task<T> awaited) -> QCoro::Task<std::variant<Value, std::exception_ptr>> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await awaited;
        co_return Value{};
      } else {
        co_return co_await awaited;
      }
    } catch (...) {
      co_return std::current_exception();
    }
  };
  auto outcome = QCoro::waitFor(catching(std::move(task)));
  if (auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
  if constexpr (!std::is_void_v<T>) return std::move(std::get<Value>(outcome));
}

}  // namespace kestrova::app::testing
