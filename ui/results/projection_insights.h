#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "engine/base/date_time.h"
#include "engine/results/projection_period_summary.h"

// The chips under the projection's verdict: ending net worth, legacy value, net worth change,
// the lowest year and, when it differs from the saved plan, whether the money lasts.
namespace kestrova::ui {

struct ProjectionInsightChip {
  std::string label;
  std::string value;
  // Against the saved plan; drawn in the gain or loss colour. Wins over the note.
  std::optional<std::string> change;
  std::optional<std::string> note;

  bool operator==(const ProjectionInsightChip&) const = default;
};

// One run's side of the chips; the legacy value is already in display money.
struct ProjectionInsightSide {
  std::vector<engine::ProjectionPeriodSummary> summaries;
  bool ranOut = false;
  std::optional<engine::DateTime> stoppedAt;
  std::optional<double> legacyValue;
};

// The draft's chips, compared with the saved plan's when `baseline` has a year.
std::vector<ProjectionInsightChip> projectionInsightChips(const ProjectionInsightSide& draft,
                                                          const std::optional<ProjectionInsightSide>& baseline,
                                                          app::MoneyDisplayMode mode);

}  // namespace kestrova::ui
