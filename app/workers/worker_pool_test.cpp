/*
 * Checks from the main thread where work and its awaiting side run, how errors return, how many
 * threads run at once and what ending the pool does to queued work. Calling run queues the work at
 * once; waitUntilEnded then turns the event loop that resumes the task.
 */
#include "app/workers/worker_pool.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/workers/worker_test_support.h"

namespace kestrova::app::workers {
namespace {

using testing::waitUntilEnded;

TEST(WorkerPoolTest, WorkRunsOffTheMainThreadAndItsValueOrErrorComesBackOnIt) {
  WorkerPool pool(2);
  QThread* const mainThread = QThread::currentThread();
  QThread* workThread = nullptr;

  auto valueTask = [&]() -> QCoro::Task<std::string> {
    std::string text = co_await pool.run([&] {
      workThread = QThread::currentThread();
      return std::string("derived key");
    });
    EXPECT_EQ(QThread::currentThread(), mainThread) << "the awaiting side resumes on the main thread";
    co_return text;
  };
  const auto value = waitUntilEnded(valueTask());
  ASSERT_TRUE(value.value.has_value());
  EXPECT_EQ(*value.value, "derived key");
  EXPECT_NE(workThread, nullptr);
  EXPECT_NE(workThread, mainThread);

  const auto failed = waitUntilEnded(pool.run([]() -> int { throw std::invalid_argument("wrong password"); }));
  ASSERT_TRUE(failed.error);
  // Catching by hand checks the message as well as the type; an exception of another type would
  // escape and fail the test.
  try {
    std::rethrow_exception(failed.error);
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "wrong password") << "the same type and message";
  }
}

TEST(WorkerPoolTest, NoMoreWorkRunsAtOnceThanThePoolHasThreadsAndNeverMoreThreadsThanCores) {
  // Both ends of the clamp: 10,000 comes down to the core count and 0 goes up to 1.
  EXPECT_EQ(WorkerPool(10'000).threadCount(), WorkerPool::coreCount());
  EXPECT_EQ(WorkerPool(0).threadCount(), 1);

  WorkerPool pool(2);
  std::atomic<int> running = 0;
  std::atomic<int> mostAtOnce = 0;
  auto work = [&] {
    const int now = ++running;
    int seen = mostAtOnce.load();
    // Raises the maximum without a lock. A failed exchange reloads `seen`, so the loop ends once
    // this count is stored or another thread has stored one at least as high.
    while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
    }
    // Holds the thread long enough for jobs to overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --running;
    return now;
  };
  std::vector<QCoro::Task<int>> tasks;
  for (int i = 0; i < 6; ++i) tasks.push_back(pool.run(work));
  for (auto& task : tasks) waitUntilEnded(std::move(task));

  EXPECT_EQ(mostAtOnce.load(), 2);
}

TEST(WorkerPoolTest, EndingThePoolRunsWhatIsQueuedAndJoinsItsThreadsAndTheWaitingTasksStillEnd) {
  std::atomic<int> finished = 0;
  std::vector<QCoro::Task<int>> tasks;
  {
    // One thread for three jobs leaves work still queued when the block ends, which the destructor
    // has to run.
    WorkerPool pool(1);
    for (int i = 1; i <= 3; ++i) {
      tasks.push_back(pool.run([&finished, i] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++finished;
        return i;
      }));
    }
  }
  EXPECT_EQ(finished.load(), 3) << "every queued piece of work ran before the pool ended";
  std::vector<int> values;
  // The work is done, but the resumptions still sit in the main thread's queue; they run here,
  // after the pool is gone.
  for (auto& task : tasks) values.push_back(*waitUntilEnded(std::move(task)).value);
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace kestrova::app::workers
