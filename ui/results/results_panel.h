#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shaping/chart_event_markers.h"
#include "app/shaping/projection_view_selection.h"
#include "app/shaping/solver_question.h"
#include "engine/api/legacy_value_calculator.h"
#include "engine/plan/plan_milestones.h"
#include "engine/plan/social_security_benefit.h"
#include "engine/simulation/simulation_result.h"
#include "engine/state/user_account_context.h"
#include "ui/controls/layout_blocks.h"
#include "ui/results/projection_column_picker.h"
#include "ui/results/projection_table.h"
#include "ui/theme/app_theme.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kestrova::ui {

class LegacyValueCallout;
class PinnedTableEdges;
class ProjectionFieldChart;
class ProjectionInsightStrip;
class ProjectionStoppedCard;
class ProjectionTableToolbar;
class SolverPrompt;
class VerdictBlock;

using PlanProjectionRunPtr = std::shared_ptr<const engine::PlanProjectionRun>;

// Everything the projection tab shows, as its host last read it.
struct ResultsPanelInputs {
  enum class Projection { loading, failed, done };
  Projection projection = Projection::loading;
  std::exception_ptr error;
  PlanProjectionRunPtr run;
  // The saved plan's run while comparing; loading and failed only say why there is none.
  PlanProjectionRunPtr baseline;
  bool baselineLoading = false;
  bool baselineFailed = false;
  app::MoneyDisplayMode mode = app::MoneyDisplayMode::todayMoney;
  app::ProjectionColumnSelection visibleColumns = app::defaultVisibleProjectionColumns();
  std::vector<std::string> visibleUserIds;
  app::ProjectionColumn chartColumn = app::ProjectionColumn::netWorth;
  bool hasCalculationChanges = false;
  bool compareBaseline = true;
  std::shared_ptr<const engine::UserAccountContext> household;
  // From the stored plan; absent while the plans list loads.
  std::optional<engine::PlanMilestones> milestones;
  std::optional<engine::SocialSecurityBenefits> benefits;
  bool showEmptyColumns = false;
  bool tableExpanded = false;
  std::shared_ptr<const engine::SimulationResult> simulation;
  std::optional<engine::LegacyValueEstimate> legacy;
  std::optional<engine::LegacyValueEstimate> baselineLegacy;
  // The household's net worth at the run's start, for a run that stopped within its first year.
  std::optional<double> startingNetWorth;
};

// Where a failure goes: the error log under an action label.
using ErrorReporter = std::function<void(const std::string& context, const std::exception_ptr& error)>;

// The projection tab: the verdict, a prompt into Find Answers, the insight chips, one column
// as a chart with the plan's events, and the year-by-year table with its header and sideways
// scroll bar pinned to the page's edges while the page scrolls. Everything is worked out once
// per new input, not on repaint. Each of its pages (loading, a failure, a run without yearly rows,
// a run with them) is built once; a new input updates the page in place, so focus and scroll stay
// where they were, and a page put aside while another shows comes back as it was left.
class ResultsPanel : public QWidget {
  Q_OBJECT

 public:
  ResultsPanel(const AppTheme& theme, ErrorReporter reportError, QWidget* parent = nullptr);
  ~ResultsPanel() override;

  void setInputs(ResultsPanelInputs inputs);
  // Logs a failed user action under its label and says so in a passing message.
  void reportUnexpected(const std::string& action, const std::exception_ptr& error);
  const ResultsPanelInputs& inputs() const { return inputs_; }
  // The table's columns of the last input; empty while there is no table.
  const ProjectionColumns& columns() const;
  // The table's parts while it shows; none otherwise.
  ProjectionTableHeader* tableHeader() const;
  ProjectionTableBody* tableBody() const;
  QScrollBar* tableScrollBar() const;
  QScrollArea* page() const { return page_; }
  ProjectionColumnPicker* columnPicker() const { return picker_; }

 signals:
  void compareToggled(bool compare);
  void chartColumnChosen(app::ProjectionColumn column);
  void tableToggled();
  void showEmptyColumnsToggled();
  void solverPromptPressed(app::SolverQuestion question);
  // From the column picker, while it is open.
  void columnPresetChosen(app::ProjectionColumnPreset preset);
  void columnToggled(app::ProjectionColumn column);
  void ageColumnToggled(const std::string& userId);
  void allColumnsRequested();

 public slots:
  // "Choose columns" over the current input; its ticks follow every later input.
  void openColumnPicker();

 private:
  enum class View { loading, failed, empty, stoppedBeforeFirstYear, results };
  static constexpr size_t viewCount = 5;
  static View viewFor(const ResultsPanelInputs& inputs);

  // Puts the page of `view` in the scroll area, building it the first time; the page it replaces
  // is put aside with its scroll position.
  void showView(View view);
  QWidget* buildView(View view);
  void buildLoading(QVBoxLayout& layout);
  void buildFailed(QVBoxLayout& layout);
  void buildStoppedBeforeFirstYear(QVBoxLayout& layout);
  void buildResults(QVBoxLayout& layout);
  void renderFailed();
  void renderStoppedBeforeFirstYear();
  void renderResults();
  void showPrompt(std::optional<app::SolverQuestion> question);
  void showStopCard(bool stopped);
  void showCompareChip();
  void showTable();
  void removeTable();
  void showLegacyCallout(double lastIndex, const engine::PlanProjectionRun* baseline, bool baselineHasYears);
  void reportOnce(const std::exception_ptr& error);
  // Keeps the table's header at the page's top edge and its sideways scroll bar at the bottom edge.
  void setPinnedVisible(bool visible);
  ProjectionColumnPickerState pickerState() const;

  AppTheme theme_;
  ErrorReporter reportError_;
  std::string lastReported_;
  ResultsPanelInputs inputs_;
  ProjectionTableModel model_;
  ProjectionTableFonts fonts_;
  QScrollArea* page_;
  std::optional<View> view_;
  std::array<QPointer<QWidget>, viewCount> views_;
  std::array<int, viewCount> scrolls_{};
  // The control that had the focus when its page was put aside.
  std::array<QPointer<QWidget>, viewCount> focused_;

  // The failure page.
  QPointer<ProjectionStoppedCard> failureCard_;
  // The page of a run without yearly rows.
  QPointer<VerdictBlock> earlyVerdict_;
  QPointer<ProjectionStoppedCard> earlyStopCard_;
  QPointer<ProjectionFieldChart> earlyChart_;
  // The results page; the parts that come and go stand in slots of their own.
  QPointer<VerdictBlock> verdict_;
  QPointer<QWidget> promptSlot_;
  std::optional<app::SolverQuestion> promptQuestion_;
  QPointer<QWidget> stopSlot_;
  QPointer<ProjectionInsightStrip> insights_;
  QPointer<QLabel> chartHeading_;
  QPointer<QHBoxLayout> headingRow_;
  QPointer<QPushButton> compareChip_;
  QPointer<QProgressBar> baselineLoading_;
  QPointer<QLabel> baselineUnavailable_;
  QPointer<LabeledDropdown<app::ProjectionColumn>> chartColumnChooser_;
  QPointer<ProjectionFieldChart> chart_;
  QPointer<ProjectionTableToolbar> toolbar_;
  QPointer<QWidget> tableSlot_;
  QPointer<QWidget> legacySlot_;
  QPointer<ProjectionTableHeader> header_;
  QPointer<ProjectionTableBody> body_;
  QPointer<QScrollBar> tableScrollBar_;
  QPointer<PinnedTableEdges> edges_;
  QPointer<ProjectionColumnPicker> picker_;
  // What the table's columns and the chart were last built from, so that an input that keeps a
  // source keeps what was built from it.
  struct TableSource;
  struct ChartSource;
  std::unique_ptr<TableSource> tableSource_;
  std::unique_ptr<ChartSource> chartSource_;
};

}  // namespace kestrova::ui
