#pragma once

#include <qcoro/qcorotask.h>
#include <exception>
#include <functional>

namespace kestrova::ui {

using FailureReport = std::function<void(const std::exception_ptr& error)>;

// Awaits a task that a click started; its failure goes to `report` instead of being lost with the
// task.
template <typename T>
QCoro::Task<> awaitReportingFailure(QCoro::Task<T> task, FailureReport report) {
  try {
    co_await std::move(task);
  } catch (...) {
    report(std::current_exception());
  }
}

// Starts the task and lets it run to its end on its own; a failure goes to `report`, which must
// check that whatever it tells still exists.
template <typename T>
void startReportingFailure(QCoro::Task<T> task, FailureReport report) {
  // A task dropped before it finishes runs on to its end.
  const QCoro::Task<> running = awaitReportingFailure(std::move(task), std::move(report));
}

}  // namespace kestrova::ui
