#pragma once

#include <qcoro/qcorotask.h>
#include <QMetaObject>
#include <QObject>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include "app/workers/main_thread.h"
#include "app/workers/work_outcome.h"

namespace kestrova::app::workers {

// Long work (a simulation, a success-rate solver question) on a thread of its own, one run at a
// time. The run's body gets a stop token, which it checks between steps (a thread is never
// killed), and reports progress; progress and the outcome reach the main thread through its
// event queue, in the order they were sent. Starting a run stops the previous one; a stopped
// or superseded run delivers nothing more, whatever its thread still sends. Every thread is
// joined: when its last message arrives, or at the latest when the worker ends.
template <typename Progress, typename Result>
class LongRunningWorker {
 public:
  using ReportProgress = std::function<void(Progress)>;
  using Body = std::function<Result(std::stop_token, const ReportProgress&)>;
  using ProgressHandler = std::function<void(const Progress&)>;

  LongRunningWorker() = default;
  // Stops every run and joins its thread; a run still awaited gives nothing.
  ~LongRunningWorker() {
    for (auto& run : runs_) run.thread.request_stop();
    for (auto& run : runs_) {
      run.thread.join();
      run.channel->settle(std::nullopt);
    }
  }
  LongRunningWorker(const LongRunningWorker&) = delete;
  LongRunningWorker& operator=(const LongRunningWorker&) = delete;

  // Starts `body` on a new thread after stopping the current run. `onProgress` runs on the main
  // thread for each report while this run is current. The task gives the body's result,
  // rethrows its error, or gives nothing when the run was stopped or superseded.
  QCoro::Task<std::optional<Result>> start(Body body, ProgressHandler onProgress) {
    stop();
    auto channel = std::make_shared<Channel>(++generation_, std::move(onProgress));
    auto report = [this, channel](Progress progress) {
      post([channel, progress = std::move(progress)] { channel->deliver(progress); });
    };
    std::jthread thread([this, channel, body = std::move(body), report](std::stop_token token) {
      auto outcome = WorkOutcome<Result>::of(body, token, ReportProgress(report));
      post([this, channel, outcome = std::move(outcome)]() mutable { finish(channel, std::move(outcome)); });
    });
    runs_.push_back({channel, std::move(thread)});
    return awaitOutcome(channel);
  }

  // Asks the current run to stop; its task gives nothing, and its progress stops at once.
  void stop() {
    for (auto& run : runs_) {
      if (run.channel->generation != generation_) continue;
      run.thread.request_stop();
      run.channel->settle(std::nullopt);
    }
  }

  // Whether a run's thread has not been joined yet.
  bool hasThreads() const { return !runs_.empty(); }

 private:
  // What the main thread knows of one run; only the main thread touches it.
  struct Channel {
    Channel(std::uint64_t generation, ProgressHandler onProgress)
        : generation(generation), onProgress(std::move(onProgress)) {}

    void deliver(const Progress& progress) {
      if (!settled && onProgress) onProgress(progress);
    }

    // The first outcome counts; an awaiting coroutine resumes on a later turn.
    void settle(std::optional<WorkOutcome<Result>> result) {
      if (settled) return;
      settled = true;
      outcome = std::move(result);
      if (waiting) resumeOnMainThread(waiting);
    }

    const std::uint64_t generation;
    ProgressHandler onProgress;
    bool settled = false;
    std::optional<WorkOutcome<Result>> outcome;
    std::coroutine_handle<> waiting;
  };

  struct Run {
    std::shared_ptr<Channel> channel;
    std::jthread thread;
  };

  struct Settled {
    std::shared_ptr<Channel> channel;
    bool await_ready() const noexcept { return channel->settled; }
    void await_suspend(std::coroutine_handle<> waiting) { channel->waiting = waiting; }
    void await_resume() const noexcept {}
  };

  static QCoro::Task<std::optional<Result>> awaitOutcome(std::shared_ptr<Channel> channel) {
    // A named awaiter: GCC 12 destroys a temporary one with captures twice.
    Settled settled{channel};
    co_await settled;
    if (!channel->outcome) co_return std::nullopt;
    co_return channel->outcome->take();
  }

  // Queues `call` behind this worker's earlier messages; dropped when the worker ends first.
  template <typename Call>
  void post(Call call) {
    QMetaObject::invokeMethod(&receiver_, std::move(call), Qt::QueuedConnection);
  }

  // The run's last message: its thread is at its end.
  void finish(const std::shared_ptr<Channel>& channel, WorkOutcome<Result> outcome) {
    std::erase_if(runs_, [&](Run& run) {
      if (run.channel != channel) return false;
      run.thread.join();
      return true;
    });
    channel->settle(std::move(outcome));
  }

  // Lives on the main thread; messages queued to it die with it.
  QObject receiver_;
  std::uint64_t generation_ = 0;
  std::vector<Run> runs_;
};

}  // namespace kestrova::app::workers
