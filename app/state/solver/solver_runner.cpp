#include "app/state/solver/solver_runner.h"

#include <QObject>
#include <QTimer>
#include <exception>
#include <memory>
#include <thread>

#include "app/workers/completer.h"
#include "app/workers/error_message.h"
#include "engine/api/plan_solver.h"
#include "engine/base/errors.h"

namespace kestrova::app {

namespace {

engine::SolverResult solve(const SolverWorkerArgs& args, const engine::SolverCancellationToken* token,
                           const engine::SolverProgressCallback& onProgress) {
  const SolverExecutionInput& input = args.input;
  return engine::PlanSolver(args.taxRulePackBaseDirectory, args.historicalDatasetBaseDirectory)
      .solve(input.request, input.plan, *input.state, input.household ? std::optional(*input.household) : std::nullopt,
             token, onProgress);
}

// A solve on a one-shot worker: no progress, and a stop has no effect.
class DeterministicSolverRunHandle final : public SolverRunHandle {
 public:
  explicit DeterministicSolverRunHandle(QCoro::Task<engine::SolverResult> result) : result_(std::move(result)) {}

  void listen(ProgressListener) override {}
  QCoro::Task<engine::SolverResult> result() override { return std::move(result_); }
  QCoro::Task<> stop() override { co_return; }

 private:
  QCoro::Task<engine::SolverResult> result_;
};

// A solve on a thread of its own. Its messages reach the main thread through this handle's
// event queue; the first of a done message, an error message, an uncaught error and the exit
// grace completes the result, and the worker is then told to stop.
class SpawnedSolverRunHandle final : public SolverRunHandle {
 public:
  SpawnedSolverRunHandle(SolverWorkerArgs args, SolverWorkerEntry entry) {
    thread_ = std::jthread([this, args = std::move(args), entry = std::move(entry), token = token_] {
      try {
        entry(args, token, [this](SolverWorkerMessage message) {
          // Held by pointer: moving the message itself into the queued call makes GCC 12 warn,
          // falsely, of a member maybe used uninitialized.
          post(
              [this, message = std::make_shared<const SolverWorkerMessage>(std::move(message))] { receive(*message); });
        });
      } catch (...) {
        post([this, error = std::current_exception()] { fail(error); });
      }
      post([this] { exited(); });
    });
  }

  // Cancels the solve and joins its thread; its late messages are dropped and a result still
  // awaited fails.
  ~SpawnedSolverRunHandle() override { fail(std::make_exception_ptr(engine::StateError("Solver isolate failed"))); }

  void listen(ProgressListener listener) override { listener_ = std::move(listener); }

  QCoro::Task<engine::SolverResult> result() override { return result_.future(); }

  QCoro::Task<> stop() override {
    cancelRequested_ = true;
    if (controlReady_) token_.cancel();
    co_return;
  }

 private:
  template <typename Call>
  void post(Call call) {
    QMetaObject::invokeMethod(&receiver_, std::move(call), Qt::QueuedConnection);
  }

  void receive(const SolverWorkerMessage& message) {
    if (const auto* progress = std::get_if<engine::SolverProgressEvent>(&message)) {
      if (listener_ && !result_.isCompleted()) listener_(*progress);
    } else if (std::holds_alternative<SolverControlReadyMessage>(message)) {
      controlReady_ = true;
      if (cancelRequested_) token_.cancel();
    } else if (const auto* done = std::get_if<SolverDoneMessage>(&message)) {
      result_.complete(done->result);
      close();
    } else {
      fail(std::make_exception_ptr(engine::StateError(std::get<SolverErrorMessage>(message).error)));
    }
  }

  // The thread has sent its last message.
  void exited() {
    thread_.join();
    if (result_.isCompleted()) return;
    QTimer::singleShot(solverExitGrace, &receiver_, [this] {
      fail(std::make_exception_ptr(engine::StateError("Solver isolate exited before returning a result.")));
    });
  }

  void fail(std::exception_ptr error) {
    result_.fail(std::move(error));
    close();
  }

  // The result is in: the worker stops and its progress ends.
  void close() {
    token_.cancel();
    listener_ = nullptr;
  }

  // Lives on the main thread; messages queued to it die with it. Declared before the thread,
  // so that the thread is joined before it ends.
  QObject receiver_;
  workers::Completer<engine::SolverResult> result_;
  ProgressListener listener_;
  engine::SolverCancellationToken token_;
  bool controlReady_ = false;
  bool cancelRequested_ = false;
  std::jthread thread_;
};

}  // namespace

void solverWorkerEntry(const SolverWorkerArgs& args, const engine::SolverCancellationToken& token,
                       const SolverWorkerSend& send) {
  send(SolverControlReadyMessage{});
  try {
    send(SolverDoneMessage{solve(args, &token, [&send](const engine::SolverProgressEvent& event) { send(event); })});
  } catch (...) {
    send(SolverErrorMessage{errorMessage(std::current_exception(), "Solver isolate failed"), ""});
  }
}

SolverRunner isolateSolverRunner(EngineDataFolders folders, SolverWorkerEntry entry, workers::WorkerPool& pool) {
  return [folders = std::move(folders), entry = std::move(entry),
          &pool](SolverExecutionInput input) -> QCoro::Task<SolverRunHandlePtr> {
    // Awaited one by one: GCC 12 mishandles co_await inside a braced initializer.
    std::optional<std::string> rulePackFolder = co_await folders.rulePacks();
    std::optional<std::string> datasetFolder = co_await folders.historicalDataset();
    SolverWorkerArgs args{std::move(input), std::move(rulePackFolder), std::move(datasetFolder)};
    if (args.input.request.evaluation.simulator != engine::SolverSimulator::deterministic) {
      co_return std::make_shared<SpawnedSolverRunHandle>(std::move(args), entry);
    }
    auto work = [args = std::move(args)] { return solve(args, nullptr, {}); };
    co_return std::make_shared<DeterministicSolverRunHandle>(pool.run(std::move(work)));
  };
}

const reactive::Provider<SolverRunner> solverRunnerProvider("solverRunnerProvider", [](reactive::Ref& ref) {
  return isolateSolverRunner(ref.read(engineDataFoldersProvider));
});

}  // namespace kestrova::app
