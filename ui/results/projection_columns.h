#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "app/shaping/projection_row_facts.h"
#include "app/shaping/projection_view_selection.h"
#include "engine/base/date_time.h"
#include "engine/plan/plan_milestones.h"
#include "engine/results/projection_period_summary.h"
#include "engine/state/user_profile.h"

// The year-by-year projection table as columns of formatted cells: one row per projected year,
// the chosen columns in display order, one age column per chosen member right after the year,
// and, against a baseline run, the change of each cell as a smaller second line.
namespace kestrova::ui {

enum class ProjectionCellAccent { none, positive, negative };

struct ProjectionCell {
  std::string text;
  ProjectionCellAccent accent = ProjectionCellAccent::none;
  // Absent for the normal weight.
  std::optional<int> weight;
  // The second line; absent when there is none.
  std::optional<std::string> delta;
  ProjectionCellAccent deltaAccent = ProjectionCellAccent::none;
  // What the cell covers, when it is not what its column says; empty for none.
  std::string tooltip;

  bool operator==(const ProjectionCell&) const = default;
};

struct ProjectionColumnRender {
  // Age columns carry the year's id.
  app::ProjectionColumn id = app::ProjectionColumn::year;
  std::string header;
  std::string tooltip;
  bool rightAligned = true;
  // Logical pixels.
  double width = 0;
  // The year, the age columns and net worth stay in place while the others scroll sideways.
  bool frozen = false;
  std::vector<ProjectionCell> cells;
};

struct ProjectionColumns {
  std::vector<ProjectionColumnRender> columns;
  // The shown or hidden columns that hold no value, in display order.
  std::vector<app::ProjectionColumn> emptyColumns;
};

enum class ProjectionTextStyle { header, cell, delta };

// How the table measures a text on one line, in logical pixels at the screen's text scale.
struct ProjectionTableText {
  std::function<double(ProjectionTextStyle, const std::string&)> measure;
};

// The saved plan's run to compare with; no summaries means nothing to compare.
struct ProjectionBaseline {
  std::vector<engine::ProjectionPeriodSummary> summaries;
  std::optional<app::AccountTotalsByYear> accountTotalsByYear;
};

// Never fails on data: missing figures become "N/A" or blank cells. `balancesFrom` is the day the
// run's balances start from; when it falls after the first row's January 1, that row's year says
// which figures cover the calendar year and which count from that day.
ProjectionColumns buildProjectionColumns(const app::AccountTotalsByYear& accountTotalsByYear,
                                         app::MoneyDisplayMode mode, bool hideEmptyColumns,
                                         const std::optional<engine::PlanMilestones>& milestones,
                                         const std::vector<engine::ProjectionPeriodSummary>& summaries,
                                         const ProjectionTableText& text, const std::vector<engine::UserProfile>& users,
                                         const app::ProjectionColumnSelection& visibleColumns,
                                         const std::vector<std::string>& visibleUserIds,
                                         const ProjectionBaseline& baseline = {},
                                         const std::optional<engine::DateTime>& balancesFrom = std::nullopt);

}  // namespace kestrova::ui
