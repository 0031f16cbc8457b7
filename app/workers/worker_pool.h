#pragma once

#include <qcoro/qcorotask.h>
#include <QThreadPool>
#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "app/workers/work_outcome.h"

namespace kestrova::app::workers {

// One-shot work (a projection, a backup's key derivation) on a bounded set of threads, so that
// no caller can start dozens of threads at once. Work gets its inputs as values and hands back
// a value; work beyond the thread count waits its turn. Awaited on the main thread.
class WorkerPool {
 public:
  // At most one thread per core, and at least one.
  explicit WorkerPool(int threadCount = coreCount());
  // Runs what is queued, then joins every thread.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  static int coreCount();
  int threadCount() const { return threads_.maxThreadCount(); }

  // Runs `work` on a pool thread. The task resumes on the main thread with the work's value,
  // or rethrows its error there. An owner that may die meanwhile checks that it is live after
  // the co_await: the work is never cancelled, its value is simply not used.
  template <std::invocable Work>
  QCoro::Task<std::invoke_result_t<Work&>> run(Work work) {
    using R = std::invoke_result_t<Work&>;
    auto outcome = std::make_shared<std::optional<WorkOutcome<R>>>();
    auto shared = std::make_shared<Work>(std::move(work));
    // A named awaiter: GCC 12 destroys a temporary one with captures twice.
    Started started{*this, [shared, outcome] { outcome->emplace(WorkOutcome<R>::of(*shared)); }};
    co_await started;
    co_return (*outcome)->take();
  }

 private:
  struct Started {
    WorkerPool& pool;
    std::function<void()> job;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { pool.start(std::move(job), waiting); }
    void await_resume() const noexcept {}
  };

  void start(std::function<void()> job, std::coroutine_handle<> waiting);

  QThreadPool threads_;
};

// The application's pool for one-shot work, made on first use on the main thread and joined
// when the application object ends.
WorkerPool& sharedWorkerPool();

}  // namespace kestrova::app::workers
