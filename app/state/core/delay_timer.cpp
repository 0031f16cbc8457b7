#include "app/state/core/delay_timer.h"

#include <QCoreApplication>
#include <QTimer>

namespace kestrova::app {

namespace {

// The call stays with Qt's timer, so the timer object may end inside its own call.
class QtDelayTimer final : public DelayTimer {
 public:
  QtDelayTimer(std::chrono::milliseconds delay, std::function<void()> call) {
    QTimer::singleShot(delay, QCoreApplication::instance(), [pending = pending_, call = std::move(call)] {
      if (!*pending) return;
      *pending = false;
      call();
    });
  }
  ~QtDelayTimer() override { cancel(); }
  void cancel() override { *pending_ = false; }

 private:
  std::shared_ptr<bool> pending_ = std::make_shared<bool>(true);
};

}  // namespace

const reactive::Provider<DelayScheduler> delaySchedulerProvider("delaySchedulerProvider", [](reactive::Ref&) {
  return DelayScheduler([](std::chrono::milliseconds delay, std::function<void()> call) -> std::unique_ptr<DelayTimer> {
    return std::make_unique<QtDelayTimer>(delay, std::move(call));
  });
});

}  // namespace kestrova::app
