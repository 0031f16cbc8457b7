#pragma once

#include <qcoro/qcorotask.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/state/core/delay_timer.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/solver/solver_runner.h"
#include "app/state/solver/solver_session_state.h"

namespace kestrova::app {

// Find Answers: the user's question and conditions, and the one solve that may run for them.
// Each run has a generation; a run whose generation is no longer the current one publishes
// nothing more (its progress, answer and failure are dropped). After a deterministic answer,
// edits re-run the question 250 milliseconds after the last of them; simulation-based answers
// are only marked stale. Kept alive for the whole process.
class SolverNotifier : public reactive::Notifier<SolverSessionState>,
                       public std::enable_shared_from_this<SolverNotifier> {
 public:
  static constexpr std::chrono::milliseconds rerunDelay{250};

  SolverSessionState build(reactive::Ref& ref) override;

  // Runs the draft's question and publishes its answer or failure; ignored while a run is on.
  QCoro::Task<> run();
  // Replaces the draft; an answer held becomes stale, or is dropped with `clearResult`.
  void updateDraft(SolverDraft draft, bool clearResult = false);
  // Asks the running solve to finish with its best answer so far, once it has one.
  QCoro::Task<> stopAndUseThis();
  void selectQuestion(SolverQuestion question);
  // A question on the quick inputs, from a clean slate.
  void startStandaloneQuestion(SolverQuestion question);
  // Asks about `plan` (null: the quick inputs) with all its expenses and fixed-amount savings.
  void selectSourcePlan(const engine::FinancialPlanPtr& plan);
  // An invalid entry blocks runs and cancels a pending re-run.
  void setNumberFieldValidity(const std::string& fieldKey, bool isValid);
  void clearNumberFieldValidityIfMounted(const std::string& fieldKey);
  // Fills the untouched quick inputs from the household and the current financial state.
  QCoro::Task<> prefillStandaloneInputs();

  // Writes a fresh answer about a saved plan into that plan's draft and opens the plan where
  // the change shows. Does nothing for a stale answer or one without a resolved plan.
  QCoro::Task<> applyToPlan();
  // Saves a fresh quick-inputs answer as a new plan named `name` (trimmed), with the answer's
  // household where none is recorded and, when chosen, its accounts beside the recorded assets
  // and debts, in one write unit; then opens it. None when there is nothing to save. A failed
  // write reloads what is stored and reaches the caller.
  QCoro::Task<engine::FinancialPlanPtr> saveStandalonePlan(std::string name, SolverCurrentFinancialsChoice choice);

 private:
  struct AssembledRun;

  QCoro::Task<AssembledRun> assembleRun(SolverDraft draft);
  void adoptSuccessRateTarget(double target);
  void dropMissingSourcePlan(const PlanList& plans);
  void abandonRun();
  void cancelRerun();
  bool isCurrent(int64_t generation) const { return generation == generation_; }
  void publish(SolverSessionState next) { setState(std::move(next)); }
  QCoro::Task<> syncTerminalNetWorthFloor(const std::string& planId);
  // Through the navigator, so the pages' leave checks have their say; whether it opened.
  QCoro::Task<bool> openPlan(std::string planId, PlanWorkspaceTab tab);

  SolverRunHandlePtr activeHandle_;
  std::unique_ptr<DelayTimer> rerunTimer_;
  int64_t generation_ = 0;
};

extern const reactive::NotifierProvider<SolverNotifier> solverProvider;

}  // namespace kestrova::app
