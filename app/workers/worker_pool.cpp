/*
 * Runs jobs on a bounded Qt thread pool. Each job finishes before its coroutine's resumption is
 * queued for the main thread, because the coroutine then takes the outcome the job stored.
 */
#include "app/workers/worker_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <utility>

#include "app/workers/main_thread.h"

namespace kestrova::app::workers {

WorkerPool::WorkerPool(int threadCount) {
  threads_.setMaxThreadCount(std::clamp(threadCount, 1, coreCount()));
}

WorkerPool::~WorkerPool() {
  threads_.waitForDone();
}

int WorkerPool::coreCount() {
  // Never below 1, as std::clamp needs an upper bound no smaller than the lower.
  return std::max(1, QThread::idealThreadCount());
}

void WorkerPool::start(std::function<void()> job, std::coroutine_handle<> waiting) {
  threads_.start([job = std::move(job), waiting] {
    job();
    resumeOnMainThread(waiting);
  });
}

WorkerPool& sharedWorkerPool() {
  static std::unique_ptr<WorkerPool> pool;
  if (!pool) {
    pool = std::make_unique<WorkerPool>();
    // Joins the threads as the application object ends, not later at static destruction.
    qAddPostRoutine([] { pool.reset(); });
  }
  return *pool;
}

}  // namespace kestrova::app::workers
