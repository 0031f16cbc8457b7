/*
 * Folds a burst of requests into one single-shot timer, whose delay is that of the first request.
 */
#include "ui/controls/next_turn_call.h"

#include <QTimer>

namespace kestrova::ui {

NextTurnCall::NextTurnCall(QObject* context, std::function<void()> action)
    : context_(context), action_(std::move(action)) {}

void NextTurnCall::request(int delayMs) {
  if (queued_) return;
  queued_ = true;
  QTimer::singleShot(delayMs, context_, [this] {
    // Cleared before the action runs, so the action can itself queue another call.
    queued_ = false;
    action_();
  });
}

}  // namespace kestrova::ui
