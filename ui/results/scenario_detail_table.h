#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/shaping/money_display_mode.h"
#include "app/shaping/projection_row_facts.h"
#include "app/shaping/projection_view_selection.h"
#include "engine/api/legacy_value_calculator.h"
#include "engine/plan/plan_milestones.h"
#include "engine/results/projection_period_summary.h"
#include "engine/state/user_profile.h"
#include "ui/results/projection_table.h"
#include "ui/theme/app_theme.h"

class QScrollArea;
class QScrollBar;
class QVBoxLayout;

namespace kestrova::ui {

class LegacyValueCallout;
class ProjectionColumnPicker;
class ProjectionTableToolbar;

// What the table's columns are built from; the same source gives the same columns.
struct ScenarioDetailTableSource {
  std::shared_ptr<const std::vector<engine::ProjectionPeriodSummary>> summaries;
  std::shared_ptr<const app::AccountTotalsByYear> totals;
  app::MoneyDisplayMode mode = app::MoneyDisplayMode::futureMoney;
  bool showEmptyColumns = false;
  std::optional<engine::PlanMilestones> milestones;
  std::vector<engine::UserProfile> users;
  app::ProjectionColumnSelection visibleColumns = app::defaultVisibleProjectionColumns();
  std::vector<std::string> visibleUserIds;

  bool operator==(const ScenarioDetailTableSource&) const = default;
};

struct ScenarioDetailTableInput {
  ScenarioDetailTableSource source;
  bool expanded = false;
  std::optional<engine::LegacyValueEstimate> legacy;
};

// The year-by-year table of one simulated run under the scenario card: its toolbar, and while
// unfolded the table and the legacy value the run leaves. The toolbar's choices are stored for
// the plan at once, so they follow the projection tab's table.
class ScenarioDetailTable : public QWidget {
  Q_OBJECT

 public:
  ScenarioDetailTable(app::reactive::ProviderContainer& container, std::string planId, const AppTheme& theme,
                      QWidget* parent = nullptr);

  void setInput(ScenarioDetailTableInput input);
  // The page that scrolls the table: while the rows are on screen, the header stays at its top
  // edge and the sideways scroll bar at its bottom edge, when the rows are taller than the
  // window leaves under the header.
  void pinTo(QScrollArea* page);
  // Whether the unfolded table's header and scroll bar hold the page's edges.
  bool headerPinned() const { return table_ && tablePinned_; }

  ProjectionTableModel* model() { return &model_; }
  // While unfolded; none otherwise.
  ProjectionTableBody* body() const { return body_; }
  LegacyValueCallout* legacyCallout() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void openColumnPicker();
  void showTable(bool expanded);
  bool pinsHeader() const;
  void showLegacy();
  void act(const std::function<void()>& change);

  app::reactive::ProviderContainer& container_;
  std::string planId_;
  AppTheme theme_;
  ScenarioDetailTableInput input_;
  std::optional<ScenarioDetailTableSource> built_;
  ProjectionTableModel model_;
  ProjectionTableFonts fonts_;
  QVBoxLayout* column_;
  ProjectionTableToolbar* toolbar_;
  QPointer<QWidget> table_;
  QPointer<ProjectionTableBody> body_;
  QPointer<LegacyValueCallout> legacy_;
  QPointer<ProjectionColumnPicker> picker_;
  QPointer<QScrollArea> page_;
  bool tablePinned_ = false;
};

}  // namespace kestrova::ui
