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
  // Default-constructible, as QCoro::waitFor needs.
  using Outcome = std::variant<std::monostate, Value, std::exception_ptr>;
  auto catching = [](QCoro::Task<T> awaited) -> QCoro::Task<Outcome> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await awaited;
        co_return Outcome(std::in_place_index<1>);
      } else {
        auto value = co_await awaited;
        co_return Outcome(std::in_place_index<1>, std::move(value));
      }
    } catch (...) {
      co_return Outcome(std::in_place_index<2>, std::current_exception());
    }
  };
  auto outcome = QCoro::waitFor(catching(std::move(task)));
  if (auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
  if constexpr (!std::is_void_v<T>) return std::move(std::get<1>(outcome));
}

}  // namespace kestrova::app::testing
