/*
 * Gives tests a delay scheduler whose time moves only through advance. Each timer shares an Entry
 * with the list here, so cancelling or destroying the timer clears the flag that advance checks.
 * The scheduler captures this object, which must therefore outlive every use of it.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/reactive/reactive_test_support.h"
#include "app/state/core/delay_timer.h"

namespace kestrova::app::testing {

using reactive::testing::runQueuedTurns;

// Timers on a clock the test moves by hand.
class ManualTimers {
 public:
  DelayScheduler scheduler() {
    return [this](std::chrono::milliseconds delay, std::function<void()> call) -> std::unique_ptr<DelayTimer> {
      auto entry = std::make_shared<Entry>(Entry{now_ + delay, std::move(call)});
      entries_.push_back(entry);
      return std::make_unique<Timer>(entry);
    };
  }

  // Fires every timer that falls due, in order of time.
  void advance(std::chrono::milliseconds by) {
    const auto target = now_ + by;
    for (;;) {
      std::shared_ptr<Entry> next;
      for (const auto& entry : entries_) {
        // The strict comparison keeps the order of scheduling for equal times: of two timers due
        // at 50 ms, the one added first fires first.
        if (entry->pending && entry->due <= target && (!next || entry->due < next->due)) next = entry;
      }
      if (!next) break;
      // Moves the clock to the timer's own time, so delays set inside the call count from there.
      // With advance(100) from 0, a timer due at 30 that schedules another for 50 later sees that
      // one fire at 80 in the same advance.
      now_ = next->due;
      // Cleared before the call runs, so the search cannot pick this entry a second time.
      next->pending = false;
      const auto call = next->call;
      call();
      runQueuedTurns();
    }
    now_ = target;
    runQueuedTurns();
  }

 private:
  struct Entry {
    std::chrono::milliseconds due;
    std::function<void()> call;
    bool pending = true;
  };
  struct Timer final : DelayTimer {
    explicit Timer(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
    ~Timer() override { cancel(); }
    void cancel() override { entry->pending = false; }
    std::shared_ptr<Entry> entry;
  };

  std::chrono::milliseconds now_{0};
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace kestrova::app::testing
