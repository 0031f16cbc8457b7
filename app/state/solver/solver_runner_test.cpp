/*
 * Runs solves through isolateSolverRunner with scripted worker bodies and checks what comes back
 * through the handle: progress order, failures, an early stop and the deterministic route.
 * startWith waits for the runner's coroutine to give a handle, and each test then waits on that
 * handle's result. A worker body runs on its own thread, but its messages are queued to the thread
 * that created the handle, so listeners run on the test's thread and need no locking.
 */
#include "app/state/solver/solver_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "app/workers/worker_test_support.h"

namespace kestrova::app {
namespace {

using namespace std::chrono_literals;
using workers::testing::waitUntilEnded;

DataFolderResolver noFolder() {
  return []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; };
}

SolverExecutionInput inputWith(engine::SolverSimulator simulator) {
  SolverExecutionInput input;
  input.request.evaluation.simulator = simulator;
  // The solve dereferences the state, so it must be set even for a request that is refused; plan
  // and household may stay null.
  input.state = std::make_shared<const engine::CurrentFinancialState>(
      engine::CurrentFinancialState::empty(engine::DateTime::utc(2030, 1, 1)));
  return input;
}

// The default simulator is not deterministic, so `entry` runs on a thread of its own; with the
// deterministic one `entry` is never called.
SolverRunHandlePtr startWith(SolverWorkerEntry entry,
                             engine::SolverSimulator simulator = engine::SolverSimulator::randomAnnualRate) {
  const SolverRunner runner = isolateSolverRunner(EngineDataFolders{noFolder(), noFolder()}, std::move(entry));
  return *waitUntilEnded(runner(inputWith(simulator))).value;
}

engine::SolverResult answerOf(double answer) {
  engine::SolverResult result;
  result.answer = answer;
  return result;
}

// Rethrowing is how the message is read from the pointer, which must not be null; callers assert
// that first.
std::string failureOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return failure.what();
  }
}

TEST(SolverRunnerTest, AWorkersProgressArrivesInOrderBeforeItsAnswer) {
  const auto handle =
      startWith([](const SolverWorkerArgs&, const engine::SolverCancellationToken&, const SolverWorkerSend& send) {
        send(SolverControlReadyMessage{});
        send(engine::SolverProgressEvent{.candidate = 1});
        send(engine::SolverProgressEvent{.candidate = 2});
        send(SolverDoneMessage{answerOf(3)});
        // Comes after the answer, when close() has already dropped the listener, so candidate 4
        // must not show up below.
        send(engine::SolverProgressEvent{.candidate = 4});
      });
  std::vector<double> candidates;
  handle->listen([&](const engine::SolverProgressEvent& event) { candidates.push_back(event.candidate); });

  const auto ended = waitUntilEnded(handle->result());

  ASSERT_TRUE(ended.value);
  EXPECT_EQ(ended.value->answer, 3);
  EXPECT_EQ(candidates, (std::vector<double>{1, 2}));
}

TEST(SolverRunnerTest, AWorkerWithoutAnAnswerFailsTheRun) {
  struct Case {
    const char* name;
    SolverWorkerEntry entry;
    const char* failure;
  };
  // The three cases take different routes to fail(): the exit grace timer, an error message in
  // receive(), and the catch around the entry in the worker thread.
  const std::vector<Case> cases = {
      {"ends without a message", [](auto&&...) {}, "Solver isolate exited before returning a result."},
      {"sends an error",
       [](const SolverWorkerArgs&, const engine::SolverCancellationToken&, const SolverWorkerSend& send) {
         send(SolverControlReadyMessage{});
         send(SolverErrorMessage{"Solver failed", ""});
       },
       "Solver failed"},
      {"throws", [](auto&&...) { throw engine::StateError("broken worker"); }, "broken worker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary handle lives to the end of this full expression, so it outlasts the wait;
    // destroyed sooner, it would fail the result itself.
    const auto ended = waitUntilEnded(startWith(c.entry)->result());
    ASSERT_TRUE(ended.error);
    EXPECT_EQ(failureOf(ended.error), c.failure);
  }
}

TEST(SolverRunnerTest, AStopBeforeTheWorkerIsReadyCancelsItOnceItIs) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  const auto handle = startWith(
      [released](const SolverWorkerArgs&, const engine::SolverCancellationToken& token, const SolverWorkerSend& send) {
        // Holds back the ready message until stop() has been called, so the stop can only be
        // remembered and must be applied when that message is received.
        released.wait();
        send(SolverControlReadyMessage{});
        // Bounds the wait, so a cancellation that never arrives ends in the answer 0 instead of a
        // hang.
        const auto giveUp = std::chrono::steady_clock::now() + 30s;
        while (!token.isCancelled() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(1ms);
        send(SolverDoneMessage{answerOf(token.isCancelled() ? 1 : 0)});
      });

  // The task can be dropped because a QCoro task starts at once and stop() never suspends.
  handle->stop();
  release.set_value();
  const auto ended = waitUntilEnded(handle->result());

  ASSERT_TRUE(ended.value);
  EXPECT_EQ(ended.value->answer, 1);
}

TEST(SolverRunnerTest, ADeterministicQuestionRunsTheEngineOnAOneShotWorker) {
  bool spawned = false;
  const auto handle = startWith([&spawned](auto&&...) { spawned = true; }, engine::SolverSimulator::deterministic);

  const auto ended = waitUntilEnded(handle->result());

  // The engine answers a request without a variable with its refusal.
  ASSERT_TRUE(ended.value);
  EXPECT_EQ(ended.value->status, engine::SolverStatus::invalidRequest);
  EXPECT_FALSE(spawned);
}

}  // namespace
}  // namespace kestrova::app
