#pragma once

#include <exception>
#include <optional>
#include <utility>

namespace kestrova::app::workers {

// What one piece of work ended with, its value or its error, handed from the thread that ran
// it to the main thread.
template <typename R>
class WorkOutcome {
 public:
  template <typename Work, typename... Arguments>
  static WorkOutcome of(Work& work, Arguments&&... arguments) noexcept {
    WorkOutcome outcome;
    try {
      outcome.value_.emplace(work(std::forward<Arguments>(arguments)...));
    } catch (...) {
      outcome.error_ = std::current_exception();
    }
    return outcome;
  }

  // The value; rethrows the work's error.
  R take() {
    if (error_) std::rethrow_exception(error_);
    return std::move(*value_);
  }

 private:
  std::optional<R> value_;
  std::exception_ptr error_;
};

}  // namespace kestrova::app::workers
