/*
 * Turns a plan's review state and its two comparisons into plain values that the impact bar can
 * draw and compare. planImpactBarInput() decides whether the bar shows at all and whether it
 * carries chips or a note. For chips, the rows of both comparisons are merged, put in display
 * order and formatted one by one. The functions keep no state, and amounts and differences pass
 * through the same choice of today's or future money, so a chip's figures agree with each other.
 */
#include "ui/results/plan_impact_bar_input.h"

#include <algorithm>
#include <cmath>

#include "app/shaping/formatting.h"
#include "ui/dialogs/unsaved_drafts.h"

namespace kestrova::ui {

namespace {

using app::PlanImpactMetricDelta;
using app::PlanImpactMetricId;
using Status = app::PlanImpactMetricStatus;

// Lower positions come first. An id that is not listed gets 6 and so sorts behind the known ones.
int chipPosition(PlanImpactMetricId id) {
  switch (id) {
    case PlanImpactMetricId::endNetWorth: return 0;
    case PlanImpactMetricId::totalTaxesPaid: return 1;
    case PlanImpactMetricId::legacyValue: return 2;
    case PlanImpactMetricId::simulationSuccessRate: return 3;
    case PlanImpactMetricId::medianSimulationFinalNetWorth: return 4;
    case PlanImpactMetricId::projectionSurvival: return 5;
  }
  return 6;
}

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

QString qs(const std::optional<std::string>& text) {
  return text ? qs(*text) : QString();
}

// In future money a money result uses its future value when it has one.
std::optional<double> valueIn(app::MoneyDisplayMode mode, const PlanImpactMetricDelta& row,
                              const std::optional<double>& today, const std::optional<double>& future) {
  // With 100 today and 150 in the future, future mode gives 150. The same row without a future
  // value gives 100, and so does a result that is not money, in either mode.
  if (mode == app::MoneyDisplayMode::futureMoney && app::isMoneyMetric(row.id) && future) return future;
  return today;
}

// A money difference is worked out again from the two values in the chosen mode, because the row's
// own delta is a single number and cannot follow the mode. Saved 100 and draft 120 give 20 in
// today's money, while future values of 150 and 190 give 40. When a side is missing, or the result
// is not money, the row's delta is used.
std::optional<double> deltaIn(app::MoneyDisplayMode mode, const PlanImpactMetricDelta& row) {
  const auto saved = valueIn(mode, row, row.savedValue, row.savedFutureValue);
  const auto draft = valueIn(mode, row, row.draftValue, row.draftFutureValue);
  if (app::isMoneyMetric(row.id) && saved && draft) return *draft - *saved;
  return row.delta;
}

QString sideText(const PlanImpactMetricDelta& row, const std::optional<double>& value,
                 const std::optional<std::string>& text) {
  // The order of these checks matters: the status decides before any value is looked at, so a
  // loading row shows dashes even if it carries figures.
  if (row.status == Status::loading) return QStringLiteral("--");
  // An unavailable row reads the same on both sides, so the draft's text also serves as the base
  // text.
  if (row.status == Status::unavailable) return qs(row.draftText);
  // A failed row keeps the figures of a side whose run succeeded; the other side reads "Failed".
  if (row.id == PlanImpactMetricId::projectionSurvival) return qs(text);
  if (!value) return qs(text);
  if (row.id == PlanImpactMetricId::simulationSuccessRate) return qs(app::formatSimulationSuccessRate(*value));
  return qs(app::formatCurrencyCompact(*value));
}

QString changeText(const PlanImpactMetricDelta& row, const std::optional<double>& delta) {
  if (row.id == PlanImpactMetricId::projectionSurvival) {
    // Survival is compared as text, since its sides are shown as text and not as numbers. A change
    // reads as the saved text, an arrow and the draft text.
    if (row.savedText == row.draftText) return QStringLiteral("No change");
    return qs(row.savedText) + QStringLiteral(" -> ") + qs(row.draftText);
  }
  if (delta && *delta == 0) return QStringLiteral("No change");
  if (!delta) return QString();
  // Only a gain gets its sign here. Zero has already returned above as "No change".
  const QString sign = *delta > 0 ? QStringLiteral("+") : QString();
  if (row.id == PlanImpactMetricId::simulationSuccessRate) return sign + qs(app::formatPercent(*delta));
  return sign + qs(app::formatCurrencyCompact(*delta));
}

// The sign of the difference alone decides, for every result.
ImpactTone toneOf(const PlanImpactMetricDelta& row, const std::optional<double>& delta) {
  // A failed row is negative even if it still carries a difference. Since only the sign counts,
  // 500 more in taxes is as positive as 500 more in net worth. NaN fails both comparisons with
  // zero, so it is tested by name and shown as negative, not muted.
  if (row.status == Status::failed) return ImpactTone::negative;
  if (row.status != Status::available || !delta) return ImpactTone::muted;
  if (*delta > 0) return ImpactTone::positive;
  if (*delta < 0 || std::isnan(*delta)) return ImpactTone::negative;
  return ImpactTone::muted;
}

app::PlanImpactDeltas rowsOf(const app::reactive::AsyncValue<app::PlanImpactDeltas>& value,
                             app::PlanImpactDeltas (*loading)(), app::PlanImpactDeltas (*failed)()) {
  // Loading is tested before the error, and value() is reached only when neither holds. The
  // placeholder lists are passed as functions, so one is built only when it is needed.
  if (value.isLoading()) return loading();
  if (value.hasError()) return failed();
  return value.value();
}

}  // namespace

ImpactChipView impactChipView(const PlanImpactMetricDelta& row, app::MoneyDisplayMode mode) {
  // Computed once and used for both the colour and the change text, so the two cannot disagree.
  const auto delta = deltaIn(mode, row);
  ImpactChipView chip{
      .id = row.id,
      .label = qs(row.label),
      .status = row.status,
      .tone = toneOf(row, delta),
      .baseText = sideText(row, valueIn(mode, row, row.savedValue, row.savedFutureValue), row.savedText),
      .updatedText = sideText(row, valueIn(mode, row, row.draftValue, row.draftFutureValue), row.draftText),
      .message = qs(row.message)};
  if (row.status == Status::available) chip.changeText = changeText(row, delta);
  return chip;
}

std::vector<ImpactChipView> impactChipViews(const app::reactive::AsyncValue<app::PlanImpactDeltas>& projection,
                                            const app::reactive::AsyncValue<app::PlanImpactDeltas>& simulation,
                                            app::MoneyDisplayMode mode) {
  app::PlanImpactDeltas rows =
      rowsOf(projection, &app::loadingProjectionImpactDeltas, &app::failedProjectionImpactDeltas);
  // The simulation rows are appended after the projection rows, so one list can be loading or
  // failed while the other shows real figures.
  for (auto& row : rowsOf(simulation, &app::loadingSimulationImpactDeltas, &app::failedSimulationImpactDeltas)) {
    rows.push_back(std::move(row));
  }
  // The sort is stable, so rows with equal positions, such as two unlisted ids, keep the order in
  // which they were joined.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return chipPosition(a.id) < chipPosition(b.id); });
  std::vector<ImpactChipView> chips;
  for (const auto& row : rows) chips.push_back(impactChipView(row, mode));
  return chips;
}

PlanImpactBarInput planImpactBarInput(const app::reactive::AsyncValue<app::PlanReviewState>& review,
                                      const app::reactive::AsyncValue<app::PlanImpactDeltas>& projection,
                                      const app::reactive::AsyncValue<app::PlanImpactDeltas>& simulation,
                                      app::MoneyDisplayMode mode) {
  // The order protects value(), which is read only once loading and error are ruled out. The
  // default result has shown false, which hides the bar.
  if (review.isLoading() || review.hasError() || !review.value().isDirty()) return {};
  const app::PlanReviewState& state = review.value();
  PlanImpactBarInput input{.shown = true,
                           .calculationChanges = state.hasCalculationChanges(),
                           .saving = state.saving,
                           .draftName = qs(state.draftPlan->name)};
  // Chips and note exclude each other. A draft whose changes do not affect the calculation has
  // nothing to compare, so a line of text describes it and the comparisons are ignored.
  if (input.calculationChanges) {
    input.chips = impactChipViews(projection, simulation, mode);
  } else {
    input.note = draftChangeText(state);
  }
  return input;
}

}  // namespace kestrova::ui
