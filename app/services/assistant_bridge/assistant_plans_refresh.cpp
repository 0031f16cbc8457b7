/*
 * Counts requests against applied ones: schedule() raises requested_, and a successful reload
 * lifts applied_ to the count read before it began. The timer, editsCleared() and the end of a run
 * lead to run(), which starts a reload only when a request is unapplied, none is running and no
 * edits are unsaved.
 */
#include "app/services/assistant_bridge/assistant_plans_refresh.h"

namespace kestrova::app {

AssistantPlansRefresh::AssistantPlansRefresh(std::function<bool()> hasUnsavedEdits, Reload reload,
                                             std::function<void(std::exception_ptr)> reportFailure,
                                             std::chrono::milliseconds delay)
    : hasUnsavedEdits_(std::move(hasUnsavedEdits)),
      reload_(std::move(reload)),
      reportFailure_(std::move(reportFailure)) {
  timer_.setSingleShot(true);
  timer_.setInterval(delay);
  QObject::connect(&timer_, &QTimer::timeout, [this] { run(); });
}

AssistantPlansRefresh::~AssistantPlansRefresh() {
  *alive_ = false;
}

void AssistantPlansRefresh::schedule() {
  ++requested_;
  timer_.start();
}

void AssistantPlansRefresh::editsCleared() {
  if (running_) {
    editsClearedWhileRunning_ = true;
  } else if (!timer_.isActive()) {
    run();
  }
}

void AssistantPlansRefresh::dispose() {
  disposed_ = true;
  timer_.stop();
}

QCoro::Task<> AssistantPlansRefresh::run() {
  if (disposed_ || running_ || applied_ >= requested_ || hasUnsavedEdits_()) co_return;
  running_ = true;
  editsClearedWhileRunning_ = false;
  // With requested_ at 1 here and two schedule() calls during the reload, applied_ becomes 1
  // against 3, so another run is still due.
  const int64_t target = requested_;
  const std::shared_ptr<bool> alive = alive_;
  bool reloaded = false;
  std::exception_ptr failure;
  try {
    reloaded = co_await reload_();
  } catch (...) {
    failure = std::current_exception();
  }
  // Has to come before any member is used: the destructor may have run during the wait, and then
  // only the locals are valid.
  if (!*alive) co_return;
  if (failure) reportFailure_(failure);
  if (reloaded) applied_ = target;
  running_ = false;
  // A failed or refused reload does not repeat by itself, which could loop without end, unless
  // edits were cleared meanwhile. An active timer will call run() anyway.
  if ((reloaded || editsClearedWhileRunning_) && applied_ < requested_ && !timer_.isActive() && !hasUnsavedEdits_()) {
    run();
  }
}

}  // namespace kestrova::app
