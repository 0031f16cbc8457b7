/*
 * Collects the plans whose drafts are dirty and puts into words what those drafts change. The list
 * of ids is passed back in to extend a question, which reads the review of each listed plan again,
 * so a draft that turned clean in between adds no line.
 */
#include "ui/dialogs/unsaved_drafts.h"

#include <QStringList>
#include <algorithm>

#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "ui/text/texts.h"

namespace kestrova::ui {

QString draftChangeText(const app::PlanReviewState& state) {
  if (state.hasCalculationChanges()) return QString();
  return QString::fromUtf8(state.hasProjectionViewChanges() ? Texts::draftViewChanged : Texts::draftDetailsChanged);
}

std::vector<std::string> plansWithUnsavedDrafts(app::reactive::ProviderContainer& container) {
  const std::shared_ptr<app::PlanDirtyNotifier> dirty = container.notifier(app::planDirtyProvider);
  std::vector<std::string> ids;
  // Skips a missing id, a clean plan and one already listed, so the order of the calls below is
  // the order of the result: with the flag on B, B selected and A and B dirty, it is B, A.
  const auto add = [&ids, &dirty](const std::optional<std::string>& id) {
    if (id && dirty->isDirty(*id) && std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
  };
  add(dirty->flagPlanId());
  add(container.read(app::effectiveSelectedPlanIdProvider));
  for (const std::string& id : dirty->dirtyPlanIds()) add(id);
  return ids;
}

namespace {

QString unsavedDraftsDetail(app::reactive::ProviderContainer& container, const std::vector<std::string>& planIds) {
  const std::optional<std::string> selected = container.read(app::effectiveSelectedPlanIdProvider);
  QStringList lines;
  for (const std::string& id : planIds) {
    const auto review = container.read(app::planReviewProvider(id));
    // The value is read only once loading and failure are ruled out.
    if (review.isLoading() || review.hasError() || !review.value().isDirty()) continue;
    const app::PlanReviewState& state = review.value();
    const QString change = draftChangeText(state);
    // The selected plan stays unnamed and adds no line when its draft changes results; another
    // plan adds at least its name. Without a selection no id matches, so all are named.
    if (id == selected) {
      if (!change.isEmpty()) lines << change;
      continue;
    }
    const QString name = QStringLiteral("\u201C%1\u201D").arg(QString::fromStdString(state.draftPlan->name));
    lines << (change.isEmpty() ? name : name + QStringLiteral(": ") + change);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString withUnsavedDraftsDetail(const QString& question, app::reactive::ProviderContainer& container,
                                const std::vector<std::string>& planIds) {
  const QString detail = unsavedDraftsDetail(container, planIds);
  return detail.isEmpty() ? question : question + QStringLiteral("\n\n") + detail;
}

}  // namespace kestrova::ui
