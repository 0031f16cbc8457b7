#pragma once

#include "app/plan/plan_test_support.h"
#include "app/state/solver/solver_provider.h"

namespace kestrova::ui::testing {

// Find Answers holding a fresh answer about the quick numbers, or, when told, none.
class AnsweredSolver final : public app::SolverNotifier {
 public:
  explicit AnsweredSolver(bool answered) : answered_(answered) {}
  app::SolverSessionState build(app::reactive::Ref& ref) override {
    app::SolverSessionState state = SolverNotifier::build(ref);
    if (!answered_) return state;
    state.phase = app::SolverRunPhase::completed;
    engine::SolverResult result;
    result.answer = 4200;
    result.resolvedPlan = app::testing::share(app::testing::emptyPlan("quick"));
    state.result = result;
    return state;
  }

 private:
  bool answered_;
};

}  // namespace kestrova::ui::testing
