/*
 * Stands in for real timers in tests: scheduler() records calls with their due times, and
 * advance() runs those that fall due. A handle and the timeline share each entry, so either may go
 * first.
 */
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/state/core/delay_timer.h"

namespace kestrova::ui::testing {

// Timers on a clock the test moves: a timer fires when the clock passes its time, in order.
class ManualTimeline {
 public:
  app::DelayScheduler scheduler() {
    return [this](std::chrono::milliseconds delay, std::function<void()> call) -> std::unique_ptr<app::DelayTimer> {
      auto entry = std::make_shared<Entry>(Entry{now_ + delay, std::move(call)});
      entries_.push_back(entry);
      return std::make_unique<Handle>(entry);
    };
  }

  void advance(std::chrono::milliseconds by) {
    const std::chrono::milliseconds until = now_ + by;
    // Searches afresh after each call, because a call may set or cancel timers. One set for a time
    // within the same advance still fires. On equal due times the one set first wins.
    for (;;) {
      std::shared_ptr<Entry> next;
      for (const auto& entry : entries_) {
        if (!entry->cancelled && entry->due <= until && (!next || entry->due < next->due)) next = entry;
      }
      if (!next) break;
      now_ = next->due;
      // Marked before the call, so a fired timer cannot fire twice and no longer counts as
      // pending.
      next->cancelled = true;
      next->call();
    }
    now_ = until;
  }

  // Timers set and neither fired nor cancelled.
  int pending() const {
    int count = 0;
    for (const auto& entry : entries_) count += entry->cancelled ? 0 : 1;
    return count;
  }

 private:
  struct Entry {
    std::chrono::milliseconds due;
    std::function<void()> call;
    bool cancelled = false;
  };
  struct Handle : app::DelayTimer {
    explicit Handle(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~Handle() override { cancel(); }
    void cancel() override { entry_->cancelled = true; }
    std::shared_ptr<Entry> entry_;
  };

  std::chrono::milliseconds now_{0};
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace kestrova::ui::testing
