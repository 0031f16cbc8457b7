/*
 * Holds the display choices of the projection views in two ways. Visible columns and visible
 * members are derived from the plan's draft: a change writes a new draft, and the notifiers
 * watching that draft rebuild from it, so they never set their own state. The empty-column flag,
 * the chart column and the baseline switch are plain in-memory state that is kept alive between
 * views. The draft-backed build functions check the plans list before they touch a draft.
 */
#include "app/state/projection/projection_view_state.h"

#include <algorithm>

#include "app/reactive/ref.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"

namespace kestrova::app {
namespace {

// Whether the plans list holds the plan; until it does, no draft of it is read.
bool plansListHolds(reactive::Ref& ref, const std::string& planId) {
  // Watched, so a build that found no plan runs again when the list changes. While the list has no
  // value, the answer is false.
  const reactive::AsyncValue<PlanList> plans = ref.watch(plansProvider);
  const PlanList* list = plans.valueOrNull();
  return list != nullptr && std::ranges::any_of(*list, [&](const auto& plan) { return plan->id == planId; });
}

// Replaces the plan's draft with a copy that differs in its view settings. The draft passed in
// should be the one the settings were derived from, or edits made in between would be lost.
void writeViewSettings(reactive::Ref& ref, const std::string& planId, const engine::FinancialPlanPtr& draft,
                       engine::ProjectionViewSettings settings) {
  ref.notifier(draftPlanProvider(planId))
      ->update(std::make_shared<const engine::FinancialPlan>(draft->copyWith({.projectionViewSettings = settings})));
}

}  // namespace

ProjectionColumnSelection ProjectionVisibleColumns::build(reactive::Ref& ref) {
  // Returns before the draft is watched. The watch on the plans list inside plansListHolds brings
  // this build back once the plan is there.
  if (!plansListHolds(ref, planId_)) return visibleProjectionColumns(std::nullopt);
  const engine::FinancialPlanPtr draft = ref.watch(draftPlanProvider(planId_));
  return visibleProjectionColumns(draft->projectionViewSettings);
}

void ProjectionVisibleColumns::toggle(ProjectionColumn column) {
  // Nothing is written for a column that cannot be hidden, so the draft stays the same object.
  if (isAlwaysVisibleProjectionColumn(column)) return;
  // From the draft, not this node's state: a rebuild after the last write may still be queued.
  const engine::FinancialPlanPtr draft = ref().read(draftPlanProvider(planId_));
  persist(toggledProjectionColumn(visibleProjectionColumns(draft->projectionViewSettings), column));
}

// The common path for explicit lists and presets: the list becomes a selection first and is then
// written to the draft.
void ProjectionVisibleColumns::setVisible(const std::vector<ProjectionColumn>& columns) {
  persist(projectionColumnSelection(columns));
}

void ProjectionVisibleColumns::applyPreset(ProjectionColumnPreset preset) {
  setVisible(projectionColumnPresetColumns(preset));
}

void ProjectionVisibleColumns::showAll() {
  // The full display order already serves as a selection, so it goes to persist without
  // conversion.
  persist(projectionColumnDisplayOrder());
}

void ProjectionVisibleColumns::persist(const ProjectionColumnSelection& selection) {
  // Read at the moment of writing, so the new settings build on the latest draft even when several
  // changes follow one another before a rebuild.
  const engine::FinancialPlanPtr draft = ref().read(draftPlanProvider(planId_));
  writeViewSettings(ref(), planId_, draft, withVisibleProjectionColumns(draft->projectionViewSettings, selection));
}

std::vector<std::string> ProjectionVisibleUserIds::build(reactive::Ref& ref) {
  // Watched ahead of the early return, so a change of household rebuilds the list whether or not
  // the plan is known yet.
  const auto household = ref.watch(currentUserContextProvider);
  if (!plansListHolds(ref, planId_)) return visibleProjectionUserIds(std::nullopt, household.get());
  const engine::FinancialPlanPtr draft = ref.watch(draftPlanProvider(planId_));
  return visibleProjectionUserIds(draft->projectionViewSettings, household.get());
}

void ProjectionVisibleUserIds::toggle(const std::string& userId) {
  const auto household = ref().read(currentUserContextProvider);
  const engine::FinancialPlanPtr draft = ref().read(draftPlanProvider(planId_));
  // Worked out from the draft rather than state(), for the same reason as in the column toggle:
  // two quick toggles must build on each other.
  const std::vector<std::string> current = visibleProjectionUserIds(draft->projectionViewSettings, household.get());
  const std::vector<std::string> toggled = toggledProjectionUserId(current, userId, household.get());
  // An unchanged list means the toggle was refused, as for the primary member. Stopping here
  // avoids replacing the draft for nothing.
  if (toggled == current) return;
  writeViewSettings(ref(), planId_, draft,
                    withVisibleProjectionUserIds(draft->projectionViewSettings, household.get(), toggled));
}

bool ProjectionShowEmptyColumns::build(reactive::Ref& ref) {
  // The flag lives only here, so without this it could be dropped with the last listener and
  // return to false.
  ref.keepAlive();
  return false;
}

bool ProjectionShowEmptyColumns::toggle() {
  // Flips the current value and returns the result: the first call after build turns false into
  // true and returns true, the second returns false.
  const bool shown = !state();
  setState(shown);
  return shown;
}

ProjectionColumn ProjectionChartFieldNotifier::build(reactive::Ref& ref) {
  // Keeps the chosen column while no chart is open.
  ref.keepAlive();
  return ProjectionColumn::netWorth;
}

void ProjectionChartFieldNotifier::set(ProjectionColumn column) {
  const auto& chartable = chartableProjectionColumns();
  // A column outside the chartable list leaves the earlier choice in place, so the chart is not
  // given one it cannot draw.
  if (std::ranges::find(chartable, column) != chartable.end()) setState(column);
}

bool ProjectionCompareBaselineNotifier::build(reactive::Ref& ref) {
  // Keeps a switched-off overlay off while no view listens; a new build would turn it on again.
  ref.keepAlive();
  return true;
}

const reactive::Family<reactive::NotifierProvider<ProjectionVisibleColumns>, std::string>
    projectionVisibleColumnsProvider("projectionVisibleColumnsProvider");
const reactive::Family<reactive::NotifierProvider<ProjectionVisibleUserIds>, std::string>
    projectionVisibleUserIdsProvider("projectionVisibleUserIdsProvider");
// Keyed by plan id although the notifier discards the id: the key alone gives each plan a flag of
// its own.
const reactive::Family<reactive::NotifierProvider<ProjectionShowEmptyColumns>, std::string>
    projectionShowEmptyColumnsProvider("projectionShowEmptyColumnsProvider");
const reactive::NotifierProvider<ProjectionChartFieldNotifier> projectionChartFieldProvider(
    "projectionChartFieldProvider");
const reactive::NotifierProvider<ProjectionCompareBaselineNotifier> projectionCompareBaselineProvider(
    "projectionCompareBaselineProvider");

}  // namespace kestrova::app
