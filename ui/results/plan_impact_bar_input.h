#pragma once

#include <QString>
#include <vector>

#include "app/reactive/async_value.h"
#include "app/shaping/money_display_mode.h"
#include "app/state/plans/plan_review_state.h"
#include "app/state/simulation/plan_impact_delta.h"

namespace kestrova::ui {

// The colour of a chip's change line.
enum class ImpactTone { muted, positive, negative };

// What one chip shows.
struct ImpactChipView {
  app::PlanImpactMetricId id = app::PlanImpactMetricId::endNetWorth;
  QString label;
  app::PlanImpactMetricStatus status = app::PlanImpactMetricStatus::loading;
  // Empty unless the row is available.
  QString changeText;
  ImpactTone tone = ImpactTone::muted;
  QString baseText;
  QString updatedText;
  QString message;

  bool operator==(const ImpactChipView&) const = default;
};

// The chips of both comparisons in the bar's fixed order, in the display mode: a list still
// loading shows its placeholder rows, a failed one its failed rows.
std::vector<ImpactChipView> impactChipViews(const app::reactive::AsyncValue<app::PlanImpactDeltas>& projection,
                                            const app::reactive::AsyncValue<app::PlanImpactDeltas>& simulation,
                                            app::MoneyDisplayMode mode);

// What the impact bar shows of a plan's review state and its two comparisons.
struct PlanImpactBarInput {
  // The draft is loaded and dirty.
  bool shown = false;
  bool calculationChanges = false;
  // The muted line in place of the chips; empty with chips.
  QString note;
  bool saving = false;
  QString draftName;
  std::vector<ImpactChipView> chips;

  bool operator==(const PlanImpactBarInput&) const = default;
};

PlanImpactBarInput planImpactBarInput(const app::reactive::AsyncValue<app::PlanReviewState>& review,
                                      const app::reactive::AsyncValue<app::PlanImpactDeltas>& projection,
                                      const app::reactive::AsyncValue<app::PlanImpactDeltas>& simulation,
                                      app::MoneyDisplayMode mode);

// One row's chip.
ImpactChipView impactChipView(const app::PlanImpactMetricDelta& row, app::MoneyDisplayMode mode);

}  // namespace kestrova::ui
