// The Projection tab in the shell stays the same widgets while state changes around it: what
// changes is only what it shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/state/core/state_test_support.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/projection_runner_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "engine/runner/loop/runner_test_support.h"
#include "ui/charts/projection_field_chart.h"
#include "ui/pages/projection/results_page.h"
#include "ui/results/results_panel.h"
#include "ui/shell/navigation_surface.h"
#include "ui/shell/shell_controller.h"
#include "ui/shell/shell_test_support.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;

// A run of `years` years from 2026 in which the owner is worth 100,000 more each year and prices
// have doubled from the start, so that today's money shows half of every amount.
app::PlanProjectionRunPtr doubledPricesRun(int years) {
  using engine::DateTime;
  // With 10 years the run ends on 31 December 2035: 2026 + 10 - 1.
  auto run = std::make_shared<engine::PlanProjectionRun>(
      engine::PlanProjectionRun{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                .startDate = DateTime::utc(2026, 1, 1),
                                .endDate = DateTime::utc(2026 + years - 1, 12, 31),
                                .runDate = DateTime::utc(2026, 1, 1)});
  for (int i = 0; i < years; ++i) {
    engine::ProjectionPeriodSummary summary{
        .period = engine::Period(DateTime::utc(2026 + i, 1, 1), engine::TimeSpan::year())};
    // The first year holds 100,000, the tenth 1,000,000 and an eleventh 1,100,000; the expected
    // figures in the last test rest on this.
    summary.networthByOwner = {{"u1", 100'000.0 * (i + 1)}};
    summary.relativeInflationIndex = 2.0;
    run->summaries.push_back(std::move(summary));
  }
  return run;
}

// The shell over two stored plans and a household, the first plan's Projection tab open with its
// year-by-year table, at the smallest window. Each run of the first plan lasts `years` years.
class ProjectionTabInPlaceTest : public app::testing::StateTest {
 protected:
  ProjectionTabInPlaceTest()
      : StateTest({app::projectionRunnerProvider.overrideWithValue(app::ProjectionRunner(
            [this](engine::FinancialPlanPtr, std::shared_ptr<const engine::CurrentFinancialState>, app::HouseholdPtr,
                   engine::DateTime) -> QCoro::Task<app::PlanProjectionRunPtr> {
              ++runs;
              co_return doubledPricesRun(years);
            }))}) {}

  void SetUp() override {
    NavigationSurface::setAnimationsEnabled(false);
    // The order of storing matters: renameOtherPlan() expects "p2" at index 1 of the plans list.
    first = storePlan(engine::testing::planOf(2026, 2055).copyWith({.id = "p1", .name = "Early retirement"}));
    other = storePlan(engine::testing::planOf(2026, 2060).copyWith({.id = "p2", .name = "Work longer"}));
    storeSettings({.userContext = std::make_shared<const engine::UserAccountContext>(engine::UserAccountContext{
                       .users = {{.id = "u1", .name = "Ann", .birthYear = 1970, .birthMonth = 3}},
                       .primaryUserId = "u1",
                       .stateCode = "CA"})});
    // The plans and the household are stored before the shell is built, and the plans list has to
    // be loaded before a plan's projection can be opened.
    controller = std::make_unique<ShellController>(*container, testing::projectionShellOptions(*container, window));
    settled(app::plansProvider);
    settle();
    ASSERT_TRUE(testing::showProjectionWithTable(*controller, *container, QStringLiteral("p1")));
    ASSERT_NE(panel(), nullptr);
    ASSERT_NE(panel()->tableBody(), nullptr);
  }

  void TearDown() override {
    // The shell goes while the container and window it was built with still exist; the turns after
    // it let work that was already queued finish.
    controller.reset();
    runQueuedTurns();
  }

  static void settle() { testing::settleShell(); }

  AppShell* shell() const { return controller->shell(); }
  // Looked up afresh on each call, so a page that had been replaced would be seen as a different
  // panel. It is null while no results page exists, which SetUp rules out before a test begins.
  ResultsPanel* panel() const {
    auto* page = shell()->findChild<ResultsPage*>(QStringLiteral("results-page"));
    return page ? page->panel() : nullptr;
  }
  template <typename T = QWidget>
  T* find(const char* key) const {
    return shell()->findChild<T*>(QString::fromUtf8(key));
  }

  // Edits start from the plan as first stored, so only its name differs from then on. Reading the
  // list back proves that the new name was really published; without that, a rename that did
  // nothing would let the tests pass. A failed assertion here ends this helper, not the calling
  // test.
  void renameOtherPlan(const std::string& name) {
    ASSERT_FALSE(run(container->notifier(app::plansProvider)
                         ->updatePlan(std::make_shared<const engine::FinancialPlan>(other->copyWith({.name = name}))))
                     .hasError());
    settle();
    const app::PlanList plans = container->read(app::plansProvider).value();
    ASSERT_EQ(plans.size(), 2u);
    ASSERT_EQ(plans[1]->name, name);
  }

  // A draft edit that changes what the plan calculates: a new run, and a saved plan to compare with.
  void retireIn(int64_t year) {
    // Starts from the current draft and replaces its milestones as a whole. The year has to differ
    // from the draft's present one for the edit to change anything.
    const engine::FinancialPlanPtr draft = container->read(app::draftPlanProvider("p1"));
    container->notifier(app::draftPlanProvider("p1"))
        ->update(std::make_shared<const engine::FinancialPlan>(
            draft->copyWith({.milestones = engine::PlanMilestones{{{.userId = "u1", .retirementYear = year}}}})));
    settle();
  }

  // The value of the insight chip with this label.
  QString chipValue(const QString& chipLabel) const {
    // QLabel is itself a QFrame, so this search also returns the labels inside the chips; asking
    // for two child labels passes over them. The first label is the caption and the second the
    // value. No match gives an empty string, which fails the caller's comparison.
    for (auto* chip : find<QWidget>("projection-insight-strip")->findChildren<QFrame*>()) {
      const QList<QLabel*> labels = chip->findChildren<QLabel*>();
      if (labels.size() >= 2 && labels[0]->text() == chipLabel) return labels[1]->text();
    }
    return {};
  }

  // The text of the table's final year, taken from the column data rather than from painted
  // output. The column must have at least one cell.
  std::string lastNetWorthCell() const {
    for (const ProjectionColumnRender& column : panel()->columns().columns) {
      if (column.id == app::ProjectionColumn::netWorth) return column.cells.back().text;
    }
    return {};
  }

  // Counts the runs started, so a test can tell that a change caused none.
  int runs = 0;
  int years = 10;
  engine::FinancialPlanPtr first;
  engine::FinancialPlanPtr other;
  testing::NoWindow window;
  std::unique_ptr<ShellController> controller;
};

TEST_F(ProjectionTabInPlaceTest, RenamingAnotherPlanLeavesThePageAndItsScrollWhereTheyWere) {
  const char* const keys[] = {"results-page",
                              "results-panel",
                              "shared-financials-cue",
                              "solve-from-plan-button",
                              "projection-verdict",
                              "projection-insight-strip",
                              "projection-chart-heading",
                              "projection-chart-field",
                              "projection-table-toolbar-projection-table",
                              "projection-table-scroll-bar",
                              "assumptions-disclosure-projection",
                              "assumptions-chips-projection",
                              "key-assumptions-plan-settings"};
  // A QPointer turns null when its widget is destroyed, so these record whether the original
  // widgets survive, not just where they were.
  std::vector<QPointer<QWidget>> before;
  for (const char* key : keys) {
    before.emplace_back(find(key));
    ASSERT_NE(before.back(), nullptr) << key;
  }
  const QPointer<ProjectionFieldChart> chart = panel()->findChild<ProjectionFieldChart*>();
  const QPointer<ProjectionTableBody> body = panel()->tableBody();
  const QPointer<ProjectionTableHeader> header = panel()->tableHeader();
  QScrollBar* scroll = panel()->page()->verticalScrollBar();
  // A maximum above 200 puts the halfway position at least 100 away from both ends, so a jump to
  // the top or bottom cannot go unnoticed.
  ASSERT_GT(scroll->maximum(), 200);
  scroll->setValue(scroll->maximum() / 2);
  settle();
  const int scrolled = scroll->value();
  const int runsBefore = runs;

  renameOtherPlan("Work even longer");
  for (size_t i = 0; i < before.size(); ++i) {
    // Both checks are needed: if a widget vanished without a replacement, the lookup and the
    // QPointer would both be null and compare equal.
    EXPECT_EQ(find(keys[i]), before[i].data()) << keys[i];
    EXPECT_NE(before[i], nullptr) << keys[i];
  }
  EXPECT_EQ(panel()->findChild<ProjectionFieldChart*>(), chart.data());
  EXPECT_EQ(panel()->tableBody(), body.data());
  EXPECT_EQ(panel()->tableHeader(), header.data());
  EXPECT_NE(body, nullptr);
  EXPECT_EQ(panel()->page()->verticalScrollBar(), scroll);
  EXPECT_EQ(scroll->value(), scrolled);
  EXPECT_EQ(runs, runsBefore);
}

// The comparison chip shows while the draft calculates differently from the saved plan. Focus on
// it, or on the chart's column choice, stays through a new run of the same plan and through a
// publication that the tab does not show.
TEST_F(ProjectionTabInPlaceTest, FocusStaysOnTheCompareChipAndTheChartChoiceThroughStateChanges) {
  // The draft must differ from the saved plan before the comparison chip can be found.
  retireIn(2040);
  ASSERT_NE(find<QPushButton>("projection-compare-baseline-toggle"), nullptr);
  struct Change {
    const char* name;
    std::function<void()> apply;
    bool newRun;
  };
  // Shared by both changes and raised on every use, so no edit repeats an earlier value. For the
  // first key the plan retires in 2041 and the other becomes "Renamed 2042"; for the second they
  // are 2043 and "Renamed 2044".
  int64_t year = 2041;
  const Change changes[] = {
      {"a new run of the plan",
       [&] {
         ++years;
         retireIn(year++);
       },
       true},
      {"another plan renamed", [&] { renameOtherPlan("Renamed " + std::to_string(year++)); }, false},
  };
  for (const char* key : {"projection-compare-baseline-toggle", "projection-chart-field"}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(key) + ", " + change.name);
      const QPointer<QWidget> focused = find(key);
      ASSERT_NE(focused, nullptr);
      focused->setFocus(Qt::TabFocusReason);
      settle();
      ASSERT_EQ(QApplication::focusWidget(), focused.data());
      // Holding the shown run keeps it alive, so a new run cannot get the same address and the
      // pointer comparison below is reliable.
      const app::PlanProjectionRunPtr shownRun = panel()->inputs().run;

      change.apply();
      // Confirms that the change was of the intended kind; focus that survived a run which never
      // happened would prove nothing.
      EXPECT_EQ(panel()->inputs().run != shownRun, change.newRun);
      EXPECT_EQ(find(key), focused.data());
      EXPECT_EQ(QApplication::focusWidget(), focused.data());
    }
  }
}

// Ten years from 100,000 to 1,000,000 at twice the starting prices: today's money shows half of
// each amount. An eleventh year ends at 1,100,000, shown as 550,000. The chart plots thousands.
TEST_F(ProjectionTabInPlaceTest, TheMoneyModeAndANewRunChangeTheFiguresOfTheSameTableAndChart) {
  const QPointer<ProjectionFieldChart> chart = panel()->findChild<ProjectionFieldChart*>();
  const QPointer<ProjectionTableBody> body = panel()->tableBody();
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chipValue(QStringLiteral("Ending net worth")), QStringLiteral("$1.00M"));
  EXPECT_EQ(lastNetWorthCell(), "$1,000,000");
  ASSERT_FALSE(chart->data().current.empty());
  EXPECT_DOUBLE_EQ(chart->data().current.back().y(), 1'000.0);

  // The steps build on each other: the second still shows today's money, so 1,100,000 at doubled
  // prices appears as $550K in the chip, $550,000 in the table and 550 in the chart.
  struct Step {
    const char* name;
    std::function<void()> apply;
    const char* chip;
    std::string cell;
    double point;
  };
  const Step steps[] = {
      {"today's money",
       [&] {
         ASSERT_FALSE(run(container->notifier(app::globalSettingsProvider)
                              ->updateMoneyDisplayMode(app::MoneyDisplayMode::todayMoney))
                          .hasError());
         settle();
       },
       "$500K", "$500,000", 500.0},
      {"an eleventh year",
       [&] {
         // The length is set before the edit, because the edit starts the run that reads it.
         years = 11;
         retireIn(2040);
       },
       "$550K", "$550,000", 550.0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.apply();
    EXPECT_EQ(panel()->findChild<ProjectionFieldChart*>(), chart.data());
    EXPECT_EQ(panel()->tableBody(), body.data());
    // Stops here if the chart is gone, since the checks below read through the pointer.
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chipValue(QStringLiteral("Ending net worth")), QString::fromUtf8(step.chip));
    EXPECT_EQ(lastNetWorthCell(), step.cell);
    ASSERT_FALSE(chart->data().current.empty());
    EXPECT_DOUBLE_EQ(chart->data().current.back().y(), step.point);
  }
}

}  // namespace
}  // namespace kestrova::ui
