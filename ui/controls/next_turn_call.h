#pragma once

#include <QObject>
#include <functional>

namespace kestrova::ui {

// Runs an action once on a later turn of the event loop however often it was asked for before:
// a burst of publications is answered by one sync, after all of them. It lives in the object
// whose work it runs (the context), so a call still queued goes with that object.
class NextTurnCall {
 public:
  NextTurnCall(QObject* context, std::function<void()> action);
  NextTurnCall(const NextTurnCall&) = delete;
  NextTurnCall& operator=(const NextTurnCall&) = delete;

  // Queues the action `delayMs` from now unless it is queued already.
  void request(int delayMs = 0);
  bool queued() const { return queued_; }

 private:
  QObject* context_;
  std::function<void()> action_;
  bool queued_ = false;
};

}  // namespace kestrova::ui
