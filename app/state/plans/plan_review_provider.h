#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "app/state/plans/plan_review_state.h"
#include "app/store/persistence_outcome.h"
#include "app/store/tavorin_database.h"

namespace kestrova::app {

// One plan's draft beside its saved version. Every change is published after the enclosing
// write unit commits and moves the plan's share of the app-wide unsaved flag. A rebuild (the
// plan's stored content changed in the plans list, the plan's simulation settings or the
// household republished; another plan's change is none) keeps a dirty draft
// while the plan's share of the flag is up: on the new base when the base did not change in
// substance, rebased by a three-way merge when it did, or on the old base when the merge
// conflicts.
class PlanReviewNotifier : public reactive::AsyncNotifier<PlanReviewState>,
                           public std::enable_shared_from_this<PlanReviewNotifier> {
 public:
  explicit PlanReviewNotifier(std::string planId) : planId_(std::move(planId)) {}

  QCoro::Task<PlanReviewState> build(reactive::Ref& ref) override;

  // Each fails with the async value's error while the container holds no value.
  void updateDraftPlan(engine::FinancialPlanPtr plan);
  void updateDraftSimulationSettings(SimulationSettings settings);
  void discard();

  // Writes the draft (merged with a stored plan that changed meanwhile) and its settings in one
  // write unit. On any failure (PlanEditConflict, database, disk) the state before the save is
  // published again and the failure rethrown.
  QCoro::Task<PersistenceOutcome> save();

  // Creates a new plan with the draft's content and settings under the name, and resets this
  // plan's draft to its saved version. On failure as save.
  QCoro::Task<engine::FinancialPlanPtr> saveDraftAsNewPlan(std::string name);

 private:
  PlanReviewState current() const { return state().value(); }
  // Publishes in step with the unit (none: at once) and moves the plan's share of the flag.
  void publishState(UserDataWriteContext* unit, PlanReviewState state);
  PlanReviewState keepDraft(const PlanReviewState& old, const PlanReviewState& fresh) const;
  TavorinDatabase& database();

  std::string planId_;
  std::optional<PlanReviewState> lastState_;
};

extern const reactive::Family<reactive::AsyncNotifierProvider<PlanReviewNotifier>, std::string> planReviewProvider;

// The draft the editors read and write.
class DraftPlanNotifier : public reactive::Notifier<engine::FinancialPlanPtr> {
 public:
  explicit DraftPlanNotifier(std::string planId) : planId_(std::move(planId)) {}

  // The review state's draft; else the stored plan; else the value before; else the state error
  // "No plan with id " and the id.
  engine::FinancialPlanPtr build(reactive::Ref& ref) override;

  // Shows the plan at once and hands it to the review state as the new draft.
  void update(engine::FinancialPlanPtr plan);

 private:
  std::string planId_;
};

extern const reactive::Family<reactive::NotifierProvider<DraftPlanNotifier>, std::string> draftPlanProvider;

}  // namespace kestrova::app
