/*
 * Holds the review of a plan: its stored content and simulation settings beside an editable draft
 * of both. A build loads the stored side and carries a dirty draft over, merging it when the
 * stored plan has changed. Edits, discards and saves end in publishState, which remembers the
 * state for the next build and updates the app-wide dirty marks. Saves write the plan and its
 * settings in one unit. DraftPlanNotifier offers the draft plan alone, without waiting, and passes
 * edits back to the review.
 */
#include "app/state/plans/plan_review_provider.h"

#include <algorithm>

#include "app/data/id_generator.h"
#include "app/data/linked_simulation_assumptions.h"
#include "app/plan/plan_edit_conflict.h"
#include "app/plan/plan_edit_merge.h"
#include "app/reactive/ref.h"
#include "app/state/core/publish_after_write.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/settings/simulation_settings_provider.h"

namespace kestrova::app {

namespace {

engine::FinancialPlanPtr findPlan(const PlanList& plans, const std::string& planId) {
  const auto found = std::find_if(plans.begin(), plans.end(), [&](const auto& plan) { return plan->id == planId; });
  return found == plans.end() ? nullptr : *found;
}

engine::StateError noPlanWithId(const std::string& planId) {
  return engine::StateError("No plan with id " + planId);
}

}  // namespace

// The plan as the list holds it. Every mutation reads the list back anew, so an object of equal
// stored content (its canonical JSON) is the same plan. (Outside the anonymous namespace: a
// coroutine frame holds it.)
struct ListedPlan {
  // Null when the list holds no plan with the id.
  engine::FinancialPlanPtr plan;

  bool operator==(const ListedPlan& other) const {
    // The pointer test is cheap and also makes two missing plans equal; a missing and a present
    // plan differ. The JSON is built when two distinct plans have to be compared.
    return plan == other.plan || (plan && other.plan && plan->toJson() == other.plan->toJson());
  }
};

QCoro::Task<PlanReviewState> PlanReviewNotifier::build(reactive::Ref& ref) {
  ref.keepAlive();
  // Only this plan's stored content: another plan's change, or a list read back unchanged, leaves
  // the review as it is.
  const auto thisPlan = [planId = planId_](const PlanList& plans) { return ListedPlan{findPlan(plans, planId)}; };
  QCoro::Task<ListedPlan> listed = ref.selectFuture(plansProvider, thisPlan);
  const engine::FinancialPlanPtr plan = (co_await std::move(listed)).plan;
  // A plan that was deleted ends the build with an error; DraftPlanNotifier has its own fallback
  // for that.
  if (!plan) throw noPlanWithId(planId_);
  const SimulationSettings settings = co_await ref.watchFuture(simulationSettingsProvider(planId_));
  auto household = co_await ref.selectFuture(globalSettingsProvider,
                                             [](const GlobalSettings& global) { return global.userContext; });
  // This build may have been replaced during the awaits above. Going on would overwrite lastState_
  // with what an outdated build had read.
  if (!ref.isLive()) throw engine::StateError("The review of plan " + planId_ + " was rebuilt meanwhile.");

  const PlanReviewState fresh{plan, plan, settings, settings, std::move(household), false};
  // Both tests are needed. PlanDirtyNotifier::markAllClean empties the set of dirty plans but does
  // not reach lastState_, which may still hold changes; asking the set as well is what drops such
  // a draft here.
  const bool keepsDraft = lastState_ && lastState_->isDirty() && ref.notifier(planDirtyProvider)->isDirty(planId_);
  PlanReviewState result = keepsDraft ? keepDraft(*lastState_, fresh) : fresh;
  // The next build compares against this state, so it is recorded after a build as well as after a
  // publication.
  lastState_ = result;
  co_return result;
}

PlanReviewState PlanReviewNotifier::keepDraft(const PlanReviewState& old, const PlanReviewState& fresh) const {
  engine::FinancialPlanPtr saved = fresh.savedPlan;
  engine::FinancialPlanPtr draft = old.draftPlan;
  // When the stored content is the same, the draft is taken as it is. Otherwise the old saved plan
  // serves as the common base from which the draft and the fresh plan both departed.
  if (!samePlanContent(*old.savedPlan, *fresh.savedPlan)) {
    try {
      draft = mergePlanEdits(old.savedPlan, old.draftPlan, fresh.savedPlan);
    } catch (const PlanEditConflict&) {
      // The draft stays on the base it was made from.
      saved = old.savedPlan;
    }
  }
  // Settings are not merged but taken whole: a draft the user changed stays, an untouched one
  // follows the store.
  const SimulationSettings& draftSettings =
      old.hasSimulationSettingsChanges() ? old.draftSimulationSettings : fresh.draftSimulationSettings;
  // The saved settings are the fresh ones even after a conflict, when the saved plan remains the
  // old one. The draft's settings are synced once more because the merge may have changed the
  // assumptions they are linked to.
  return PlanReviewState{saved,
                         draft,
                         fresh.savedSimulationSettings,
                         syncLinkedSimulationAssumptions(*draft, *old.draftPlan, draftSettings),
                         fresh.userContext,
                         old.saving};
}

TavorinDatabase& PlanReviewNotifier::database() {
  return requireInjectedDatabase(ref().read(tavorinDatabaseProvider).get());
}

void PlanReviewNotifier::publishState(UserDataWriteContext* unit, PlanReviewState state) {
  // A save can finish after this notifier is gone; then there is nobody to publish to.
  if (!isLive()) return;
  // Callers inside a write pass its unit, others null. The callback owns its copy of the state and
  // gets the notifier as `self`, so it does not depend on this call's locals.
  publishAfterUserDataWrite(database(), unit, shared_from_this(), ref().liveness(),
                            [state = std::move(state)](PlanReviewNotifier& self) {
                              // Set before setState, so that a rebuild set off by the listeners
                              // already starts from the new state.
                              self.lastState_ = state;
                              self.setState(reactive::AsyncValue<PlanReviewState>::data(state));
                              const auto dirty = self.ref().notifier(planDirtyProvider);
                              if (state.isDirty()) {
                                dirty->markDirty(self.planId_);
                              } else {
                                dirty->markClean(self.planId_);
                              }
                            });
}

void PlanReviewNotifier::updateDraftPlan(engine::FinancialPlanPtr plan) {
  const PlanReviewState state = current();
  // Worked out against the old draft, before `plan` is moved away. Plan and settings then go out
  // in one publication, so listeners do not see one without the other.
  SimulationSettings settings = syncLinkedSimulationAssumptions(*plan, *state.draftPlan, state.draftSimulationSettings);
  publishState(nullptr, state.copyWith({.draftPlan = std::move(plan), .draftSimulationSettings = std::move(settings)}));
}

void PlanReviewNotifier::updateDraftSimulationSettings(SimulationSettings settings) {
  const PlanReviewState state = current();
  // The same link in the other direction: edited settings are carried into the draft plan's
  // assumptions.
  engine::FinancialPlanPtr draft =
      syncPlanAssumptionsForSimulationSettingsEdit(settings, state.draftPlan, state.draftSimulationSettings);
  publishState(nullptr,
               state.copyWith({.draftPlan = std::move(draft), .draftSimulationSettings = std::move(settings)}));
}

void PlanReviewNotifier::discard() {
  const PlanReviewState state = current();
  publishState(nullptr, state.copyWith({.draftPlan = state.savedPlan,
                                        .draftSimulationSettings = state.savedSimulationSettings,
                                        .saving = false}));
}

QCoro::Task<PersistenceOutcome> PlanReviewNotifier::save() {
  const PlanReviewState before = current();
  // `saving` is raised before the write starts and lowered on both ways out, by the publication
  // inside the unit or by the one in the catch block.
  publishState(nullptr, before.copyWith({.saving = true}));
  try {
    TavorinDatabase& database = this->database();
    const auto plans = ref().notifier(plansProvider);
    const auto settingsNotifier = ref().notifier(simulationSettingsProvider(planId_));
    co_await database.writeUserData([&](UserDataWriteContext& unit) {
      // The result can differ from the draft, as the edits are applied to the plan in the store.
      // The settings are therefore synced to this result before they are saved.
      const engine::FinancialPlanPtr merged = plans->saveEdits(unit, before.savedPlan, before.draftPlan);
      SimulationSettings settings =
          syncLinkedSimulationAssumptions(*merged, *before.draftPlan, before.draftSimulationSettings);
      settingsNotifier->save(unit, settings);
      // Both sides get the same plan and the same settings, which leaves no difference between
      // saved and draft.
      publishState(&unit, before.copyWith({.savedPlan = merged,
                                           .draftPlan = merged,
                                           .savedSimulationSettings = settings,
                                           .draftSimulationSettings = settings,
                                           .saving = false}));
      return true;
    });
    co_return database.lastPersistenceOutcome();
  } catch (...) {
    // Goes back to the state from before the save with the draft intact, so the user can try
    // again; the rethrow tells the caller.
    publishState(nullptr, before.copyWith({.saving = false}));
    throw;
  }
}

QCoro::Task<engine::FinancialPlanPtr> PlanReviewNotifier::saveDraftAsNewPlan(std::string name) {
  const PlanReviewState before = current();
  publishState(nullptr, before.copyWith({.saving = true}));
  try {
    TavorinDatabase& database = this->database();
    const auto plans = ref().notifier(plansProvider);
    co_return co_await database.writeUserData([&](UserDataWriteContext& unit) {
      // One id for the plan and its settings, which is what ties the two together.
      const std::string newId = IdGenerator::generate();
      const engine::FinancialPlanPtr created = plans->create(
          unit, std::make_shared<const engine::FinancialPlan>(before.draftPlan->copyWith({.id = newId, .name = name})));
      engine::Json settingsJson = before.draftSimulationSettings.toJson();
      // The copied settings still name the plan they came from, so the id is exchanged before they
      // are saved for the new plan.
      settingsJson["planId"] = newId;
      const auto newSettings = simulationSettingsProvider(newId);
      // Its build reads the store now, so its first value cannot overwrite the copied settings.
      ref().read(newSettings);
      ref().notifier(newSettings)->save(unit, SimulationSettings::fromJson(settingsJson));
      // The changes now live in the new plan, so this plan's draft returns to its stored content.
      publishState(&unit, before.copyWith({.draftPlan = before.savedPlan,
                                           .draftSimulationSettings = before.savedSimulationSettings,
                                           .saving = false}));
      return created;
    });
  } catch (...) {
    publishState(nullptr, before.copyWith({.saving = false}));
    throw;
  }
}

const reactive::Family<reactive::AsyncNotifierProvider<PlanReviewNotifier>, std::string> planReviewProvider(
    "planReviewProvider");

engine::FinancialPlanPtr DraftPlanNotifier::build(reactive::Ref& ref) {
  const reactive::AsyncValue<PlanReviewState> review = ref.watch(planReviewProvider(planId_));
  // While the review is loading or has failed, the steps below look for a plan to show instead.
  if (!review.isLoading() && !review.hasError()) return review.value().draftPlan;
  // Read, not watched: a change in the list reaches this provider through the review, not
  // directly.
  if (const engine::FinancialPlanPtr stored = findPlan(ref.read(plansProvider).value(), planId_)) return stored;
  const reactive::AsyncValue<engine::FinancialPlanPtr> previous = asyncState();
  // The plan is no longer listed, for example after its deletion, so a screen that is still open
  // keeps the last draft instead of failing.
  if (previous.hasValue()) return previous.value();
  throw noPlanWithId(planId_);
}

void DraftPlanNotifier::update(engine::FinancialPlanPtr plan) {
  // Listeners of the draft see the edit at once, without waiting for the review to publish it. It
  // has to come before the next line, which moves `plan` away.
  setState(plan);
  ref().notifier(planReviewProvider(planId_))->updateDraftPlan(std::move(plan));
}

const reactive::Family<reactive::NotifierProvider<DraftPlanNotifier>, std::string> draftPlanProvider(
    "draftPlanProvider");

}  // namespace kestrova::app
