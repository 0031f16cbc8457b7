#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/reactive/providers.h"

namespace kestrova::app {

// A call that runs once on the main thread after a delay, unless it is cancelled first or the
// timer object ends.
class DelayTimer {
 public:
  virtual ~DelayTimer() = default;
  virtual void cancel() = 0;
};

using DelayScheduler = std::function<std::unique_ptr<DelayTimer>(std::chrono::milliseconds, std::function<void()>)>;

// Qt's timers on the event loop; tests put in a clock of their own.
extern const reactive::Provider<DelayScheduler> delaySchedulerProvider;

}  // namespace kestrova::app
