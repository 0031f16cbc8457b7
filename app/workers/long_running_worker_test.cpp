/*
 * Drives a worker from the main thread and checks how its runs report, fail, stop, give way to a
 * newer run and end with the worker. The bodies run on threads of their own and share atomic flags
 * with the tests, while progress callbacks and results come back through the main thread's event
 * loop. A test therefore sees them only while it turns that loop, with waitUntilEnded or
 * processEvents. Bodies that loop until stopped show that a stop request really reached the
 * thread.
 */
#include "app/workers/long_running_worker.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/workers/worker_test_support.h"

namespace kestrova::app::workers {

// Outside the anonymous namespace: GCC 12 warns about coroutine frames holding values of types
// with internal linkage.
struct RunProgress {
  int completed = 0;
  int total = 0;
  friend bool operator==(const RunProgress&, const RunProgress&) = default;
};

namespace {

using testing::waitUntilEnded;
using Worker = LongRunningWorker<RunProgress, std::shared_ptr<const std::string>>;

// A run that reports each step until it is asked to stop, then says that it stopped.
Worker::Body untilStopped(std::atomic<bool>& sawStop) {
  return [&sawStop](std::stop_token token, const Worker::ReportProgress& report) -> std::shared_ptr<const std::string> {
    // Only a stop request ends this loop, so a run that is never stopped would hang its test.
    for (int step = 0; !token.stop_requested(); ++step) {
      report({step, 0});
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Set after the last report: once a test sees the flag, this body sends no more progress.
    sawStop = true;
    return std::make_shared<const std::string>("stopped");
  };
}

// "error", "nothing" or the result's text.
std::string describe(const testing::Ended<std::optional<std::shared_ptr<const std::string>>>& ended) {
  if (ended.error) return "error";
  if (!ended.value || !*ended.value) return "nothing";
  // Undoes three layers: the optional of Ended, the task's own optional, which is empty for a
  // stopped run, and the shared pointer.
  return ***ended.value;
}

void waitFor(const std::atomic<bool>& flag) {
  while (!flag) {
    // Turning the loop while polling lets calls queued for the main thread run during the wait.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(LongRunningWorkerTest, ProgressArrivesOnTheMainThreadInOrderBeforeTheResult) {
  Worker worker;
  QThread* const mainThread = QThread::currentThread();
  std::vector<RunProgress> progress;
  bool allOnMainThread = true;
  const int runs = 250;

  const auto ended = waitUntilEnded(worker.start(
      [runs](std::stop_token, const Worker::ReportProgress& report) {
        // Counts both ends, 0 and 250, which makes 251 reports.
        for (int completed = 0; completed <= runs; ++completed) report({completed, runs});
        return std::make_shared<const std::string>("250 runs");
      },
      [&](const RunProgress& step) {
        // Once false it stays false, so a single callback on another thread fails the test.
        allOnMainThread = allOnMainThread && QThread::currentThread() == mainThread;
        progress.push_back(step);
      }));

  EXPECT_EQ(describe(ended), "250 runs");
  ASSERT_EQ(progress.size(), 251u) << "every report arrives before the result";
  for (int completed = 0; completed <= runs; ++completed)
    EXPECT_EQ(progress[completed], (RunProgress{completed, runs}));
  EXPECT_TRUE(allOnMainThread);
  EXPECT_FALSE(worker.hasThreads()) << "the finished run's thread is joined";
}

TEST(LongRunningWorkerTest, AFailingRunRethrowsItsErrorOnTheMainThread) {
  Worker worker;
  const auto ended = waitUntilEnded(worker.start(
      [](std::stop_token, const Worker::ReportProgress&) -> std::shared_ptr<const std::string> {
        throw std::runtime_error("Simulation failed: no dataset");
      },
      nullptr));
  // Ends the test on a null pointer, which must not be passed to rethrow_exception.
  ASSERT_TRUE(ended.error);
  EXPECT_THROW(std::rethrow_exception(ended.error), std::runtime_error);
  EXPECT_FALSE(worker.hasThreads());
}

TEST(LongRunningWorkerTest, AStoppedRunGivesNothingAndDeliversNoMoreProgressAndItsThreadIsJoined) {
  Worker worker;
  std::atomic<bool> sawStop = false;
  int progressAfterStop = 0;
  bool stopped = false;
  auto task = worker.start(untilStopped(sawStop), [&](const RunProgress&) {
    if (stopped) ++progressAfterStop;
  });
  QCoreApplication::processEvents();

  worker.stop();
  // The test turns no event loop between stop() and here, so a report still queued at the stop is
  // counted if it gets delivered.
  stopped = true;
  const auto ended = waitUntilEnded(std::move(task));
  // The body must have written sawStop before the test returns: the flag is declared after the
  // worker and so is destroyed before it.
  waitFor(sawStop);
  while (worker.hasThreads()) QCoreApplication::processEvents();

  EXPECT_EQ(describe(ended), "nothing") << "not even the result the body returned";
  EXPECT_EQ(progressAfterStop, 0);
}

TEST(LongRunningWorkerTest, ANewRunStopsAndSupersedesTheCurrentOne) {
  Worker worker;
  std::atomic<bool> firstSawStop = false;
  std::vector<std::string> progressFrom;
  auto first = worker.start(untilStopped(firstSawStop), [&](const RunProgress&) { progressFrom.push_back("first"); });

  // This body waits until the first one has seen its stop, so the test would hang if starting a
  // run left the current one going.
  auto second = worker.start(
      [&firstSawStop](std::stop_token, const Worker::ReportProgress& report) {
        while (!firstSawStop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        report({1, 1});
        return std::make_shared<const std::string>("second");
      },
      [&](const RunProgress&) { progressFrom.push_back("second"); });
  const auto firstEnded = waitUntilEnded(std::move(first));
  const auto secondEnded = waitUntilEnded(std::move(second));

  EXPECT_TRUE(firstSawStop);
  EXPECT_EQ(describe(firstEnded), "nothing");
  EXPECT_EQ(describe(secondEnded), "second");
  EXPECT_EQ(progressFrom, std::vector<std::string>{"second"}) << "the superseded run's reports are dropped";
}

TEST(LongRunningWorkerTest, EndingTheWorkerStopsAndJoinsItsRunAndTheWaitingTaskGivesNothing) {
  std::atomic<bool> sawStop = false;
  // The flag and the task both outlive the worker: its body writes the one, and the other is
  // awaited only after the worker is gone.
  QCoro::Task<std::optional<std::shared_ptr<const std::string>>> task;
  {
    Worker worker;
    task = worker.start(untilStopped(sawStop), nullptr);
  }
  EXPECT_TRUE(sawStop) << "the thread was stopped and joined before the worker ended";
  EXPECT_EQ(describe(waitUntilEnded(std::move(task))), "nothing");
}

}  // namespace
}  // namespace kestrova::app::workers
