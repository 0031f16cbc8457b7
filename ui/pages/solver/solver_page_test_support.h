/*
 * Gives code that wants a SolverRunner one whose runs do no solving: each call records its input
 * in a shared list and hands back a handle that a test drives through the same record.
 */
#pragma once

#include <memory>
#include <vector>

#include "app/state/solver/solver_runner.h"
#include "app/workers/completer.h"

// Solves the test answers by hand: their inputs, their progress and their answers.
namespace kestrova::ui::testing {

struct ScriptedSolve {
  app::SolverExecutionInput input;
  app::workers::Completer<engine::SolverResult> result;
  app::SolverRunHandle::ProgressListener listener;
  int stops = 0;
};

class ScriptedHandle final : public app::SolverRunHandle {
 public:
  explicit ScriptedHandle(std::shared_ptr<ScriptedSolve> solve) : solve_(std::move(solve)) {}
  void listen(ProgressListener listener) override { solve_->listener = std::move(listener); }
  QCoro::Task<engine::SolverResult> result() override { return solve_->result.future(); }
  QCoro::Task<> stop() override {
    // Stopping only counts the request; the result stays pending until the test completes it.
    ++solve_->stops;
    co_return;
  }

 private:
  std::shared_ptr<ScriptedSolve> solve_;
};

struct ScriptedSolves {
  std::shared_ptr<std::vector<std::shared_ptr<ScriptedSolve>>> solves =
      std::make_shared<std::vector<std::shared_ptr<ScriptedSolve>>>();

  app::SolverRunner runner() const {
    // Captures the shared list rather than this, so copies of the runner keep adding to it after
    // the struct is gone.
    return [solves = solves](app::SolverExecutionInput input) -> QCoro::Task<app::SolverRunHandlePtr> {
      auto solve = std::make_shared<ScriptedSolve>();
      solve->input = std::move(input);
      solves->push_back(solve);
      co_return std::make_shared<ScriptedHandle>(solve);
    };
  }
};

}  // namespace kestrova::ui::testing
