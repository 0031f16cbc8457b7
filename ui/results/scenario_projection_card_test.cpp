/*
 * Tests the scenario card in a real window, with a loader that records the run indexes it is asked
 * for and a legacy estimator that returns a fixed value, so no simulation runs. As in the program,
 * a loaded detail does not reach the card from the loader: publishLoadedDetail() puts it into a
 * new result and hands that over. Watched state and loads take effect in queued turns, so the
 * tests call runQueuedTurns() before they look. The cases cover band choice, loading and retry,
 * money modes, folding, the pinned header and the chart's value.
 */
#include "ui/results/scenario_projection_card.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/services/built_in_data_folders.h"
#include "app/state/core/state_test_support.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/projection/projection_view_state.h"
#include "app/state/settings/global_settings_provider.h"
#include "engine/base/errors.h"
#include "ui/charts/projection_field_chart.h"
#include "ui/controls/item_model_test_support.h"
#include "ui/controls/layout_blocks.h"
#include "ui/results/legacy_value_callout.h"
#include "ui/results/projection_run_test_support.h"
#include "ui/results/scenario_detail_table.h"
#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;

// Five runs whose final net worth (today's money) ranks them 1, 3, 0, 4, 2 from the lowest.
engine::SimulationResult fiveRuns() {
  engine::SimulationResult result{
      .resultId = "r1", .scenario = engine::SimulationScenario(), .runDate = engine::DateTime::utc(2030)};
  const std::vector<double> finals{300'000, 100'000, 500'000, 200'000, 400'000};
  for (size_t i = 0; i < finals.size(); ++i) {
    engine::SimulationRunResult run;
    run.runIndex = static_cast<int64_t>(i);
    run.success = true;
    // Twice today's money, so a figure on screen tells which of the two was used, while the
    // ranking is the same for both.
    run.finalNetWorth = finals[i] * 2;
    run.finalNetWorthInflationAdjusted = finals[i];
    result.runResults.push_back(run);
  }
  result.metrics.totalRuns = 5;
  return result;
}

// A run's year-by-year detail: 2026 to 2028, net worth 100,000, 200,000 and 300,000 with prices
// up 5 % a year, required distributions of 5,000, 7,000 and 9,000, and 800,000 in a traditional
// IRA at the start of 2028.
void addDetail(engine::SimulationRunResult& run) {
  std::vector<engine::ProjectionPeriodSummary> summaries = testing::projectionRunOf(3)->summaries;
  const double indexes[] = {1.0, 1.05, 1.1025};
  const double distributions[] = {5'000, 7'000, 9'000};
  for (size_t i = 0; i < summaries.size(); ++i) {
    summaries[i].relativeInflationIndex = indexes[i];
    summaries[i].rmdIncome = distributions[i];
  }
  run.summaries = engine::CompactPeriodSummaries(summaries);
  // One snapshot, for the last year, is enough: the legacy estimate looks up the totals of the
  // run's last period and no other.
  run.snapshots = std::vector<engine::Json>{engine::Json::parse(R"({
    "period": {"start": "2028-01-01T00:00:00.000Z"},
    "projectedSnapshot": {"date": "2028-01-01T00:00:00.000Z",
                          "investmentAccounts": [{"type": "traditionalIRA", "balance": 800000.0}]}})")};
}

class ScenarioCardTest : public app::testing::StateTest {
 protected:
  // The estimator captures this before the fixture's own members exist. That works because its
  // body runs only when an estimate is asked for, after construction.
  ScenarioCardTest()
      : StateTest({app::taxRulePackBaseDirectoryProvider.overrideWithValue(std::optional<std::string>("packs")),
                   app::legacyBalancesEstimatorProvider.overrideWithValue(
                       [this](app::LegacyBalances balances, std::string) -> QCoro::Task<engine::LegacyValueEstimate> {
                         // Records the balances asked for, so a test can check both the values and
                         // the number of requests.
                         estimated.push_back(balances);
                         co_return engine::LegacyValueEstimate{.taxDeferredBalance = balances.taxDeferredBalance,
                                                               .netOfTaxLegacyValue = 2'500'000,
                                                               .taxYear = balances.taxYear};
                       })}) {}

  void SetUp() override {
    // The window owns the card as its Qt parent, so the raw pointer is never deleted here. The
    // scrolling tests move the card into a local page, which then owns it and destroys it at the
    // end of the test.
    card = new ScenarioProjectionCard(
        *container, "p1", testing::defaultTheme(false),
        [this](engine::SimulationRunResult run) -> QCoro::Task<engine::SimulationRunResult> {
          // Noted before the possible failure, so failed attempts count as loads too.
          loads.push_back(run.runIndex);
          // Fails a single load: the flag clears itself, and a retry succeeds without further
          // setup.
          if (failNextLoad) {
            failNextLoad = false;
            throw engine::StateError("Scenario detail is unavailable until a simulation run completes.");
          }
          addDetail(run);
          co_return run;
        },
        &window);
    window.show();
    setResult(fiveRuns());
  }

  void setResult(engine::SimulationResult result) {
    // A fresh object each time, because the card ignores a result with the pointer it already
    // holds.
    shown = std::make_shared<const engine::SimulationResult>(std::move(result));
    card->setResult(shown);
    runQueuedTurns();
  }
  // What the plan's simulation does with a loaded detail: publishes the result with it.
  void publishLoadedDetail() {
    engine::SimulationResult next = *shown;
    // Gives detail to each run requested so far, not just the latest, so runs published earlier
    // keep theirs. Runs that were never requested stay without.
    for (auto& run : next.runResults) {
      if (std::find(loads.begin(), loads.end(), run.runIndex) != loads.end()) addDetail(run);
    }
    setResult(std::move(next));
  }

  void unfoldTable() {
    // A toggle, so a second call folds the table again. The id must match the one the card looks
    // for.
    container->notifier(app::assumptionsExpansionProvider("p1"))->toggle("scenario-detail-table");
    runQueuedTurns();
  }
  void showTodayMoney() {
    // ASSERT_FALSE returns from the enclosing function on failure, which is why this helper
    // returns void; it ends the helper, not the calling test.
    ASSERT_FALSE(
        run(container->notifier(app::globalSettingsProvider)->updateMoneyDisplayMode(app::MoneyDisplayMode::todayMoney))
            .hasError());
    runQueuedTurns();
  }
  // Reads the texts from the model rather than the painted cells. A column the table does not have
  // gives an empty list, which fails a comparison with expected values.
  std::vector<std::string> cellsOf(app::ProjectionColumn id) const {
    for (const auto& column : card->detailTable()->model()->columns().columns) {
      if (column.id != id) continue;
      std::vector<std::string> texts;
      for (const auto& cell : column.cells) texts.push_back(cell.text);
      return texts;
    }
    return {};
  }

  std::vector<app::LegacyBalances> estimated;
  bool failNextLoad = false;
  QWidget window;
  ScenarioProjectionCard* card = nullptr;
  app::SimulationResultPtr shown;
  std::vector<int64_t> loads;
};

TEST_F(ScenarioCardTest, EachBandShowsItsRankedRunAndEachRunLoadsOnce) {
  ASSERT_TRUE(card->selectedRun());
  EXPECT_EQ(card->selectedRun()->runIndex, 0);  // position 2 of 0..4
  // Future money, the settings' default: the nominal final net worth, twice today's.
  EXPECT_EQ(card->finalNetWorthText(), "Final net worth: $600,000");
  // One load, although the card had redrawn by then: startLoad() refuses a run already asked for.
  EXPECT_EQ(loads, (std::vector<int64_t>{0}));
  EXPECT_EQ(card->statusText(), "Loading year-by-year detail...");
  publishLoadedDetail();
  EXPECT_TRUE(card->chart()->isVisibleTo(card));
  EXPECT_EQ(card->statusText(), "");

  card->selectPercentile(90);  // 0.9 × 4 = 3.6: position 4
  runQueuedTurns();
  EXPECT_EQ(card->selectedRun()->runIndex, 2);
  EXPECT_EQ(card->statusText(), "Loading selected detail; keeping the current table visible...");
  // 0.1 × 4 = 0.4 goes to position 0, the lowest run. The detail of run 2 has not been published
  // yet, so two runs are now waiting.
  card->selectPercentile(10);
  runQueuedTurns();
  EXPECT_EQ(card->selectedRun()->runIndex, 1);
  publishLoadedDetail();
  // No turn is needed in between, as selectPercentile() renders at once. Both runs have their
  // detail by now, so going back and forth adds nothing to the loads.
  card->selectPercentile(50);
  card->selectPercentile(90);
  runQueuedTurns();
  EXPECT_EQ(loads, (std::vector<int64_t>{0, 2, 1}));
}

TEST_F(ScenarioCardTest, AResultWithoutRunsHasNoDetail) {
  // The fixture has already shown run 0, so this also checks that its net worth line goes away
  // when a result without runs follows.
  engine::SimulationResult empty = fiveRuns();
  empty.resultId = "r2";
  empty.runResults.clear();
  setResult(empty);
  EXPECT_FALSE(card->selectedRun());
  EXPECT_EQ(card->finalNetWorthText(), "");
  EXPECT_FALSE(card->chart()->isVisibleTo(card));
}

TEST_F(ScenarioCardTest, TheUnfoldedTableListsTheShownRunYearByYearWithWhatItLeaves) {
  testing::ModelTesterWarnings warnings;
  // Attached while the table is still folded, so the checks cover filling the model, the change of
  // money mode and folding. Warning mode reports problems without aborting, and the last line of
  // the test looks at them.
  QAbstractItemModelTester tester(card->detailTable()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::Warning);
  publishLoadedDetail();
  ASSERT_TRUE(card->detailTable()->isVisibleTo(card));
  // Folded, the table widget is visible but has no body.
  EXPECT_EQ(card->detailTable()->body(), nullptr);

  unfoldTable();
  ASSERT_NE(card->detailTable()->body(), nullptr);
  EXPECT_EQ(cellsOf(app::ProjectionColumn::year), (std::vector<std::string>{"2026", "2027", "2028"}));
  // Future money: as the run booked it.
  EXPECT_EQ(cellsOf(app::ProjectionColumn::netWorth), (std::vector<std::string>{"$100,000", "$200,000", "$300,000"}));
  // The estimate is of the last year's balances and the nominal final net worth (2 × 300,000).
  ASSERT_EQ(estimated.size(), 1u);
  // The nominal net worth and the tax-deferred balance come from different places, the run and its
  // 2028 snapshot. The single request shows that redraws with unchanged balances do not ask again.
  EXPECT_EQ(estimated[0],
            (app::LegacyBalances{.taxYear = 2028, .finalNetWorth = 600'000, .taxDeferredBalance = 800'000}));
  ASSERT_NE(card->detailTable()->legacyCallout(), nullptr);
  EXPECT_EQ(card->detailTable()->legacyCallout()->value()->text(), "$2.50M");

  // Today's money: 200,000 / 1.05 = 190,476.19 and 300,000 / 1.1025 = 272,108.84; the legacy
  // value 2,500,000 / 1.1025 = 2,267,573.70.
  showTodayMoney();
  // The first year has an index of 1.0 and so reads the same in both modes. The median is still
  // run 0, as both rankings agree.
  EXPECT_EQ(cellsOf(app::ProjectionColumn::netWorth), (std::vector<std::string>{"$100,000", "$190,476", "$272,109"}));
  ASSERT_NE(card->detailTable()->legacyCallout(), nullptr);
  EXPECT_EQ(card->detailTable()->legacyCallout()->value()->text(), "$2.27M");

  unfoldTable();  // folds it again
  EXPECT_EQ(card->detailTable()->body(), nullptr);
  EXPECT_EQ(card->detailTable()->legacyCallout(), nullptr);
  // The streamed message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(warnings.seen().empty()) << warnings.seen().front();
}

// In a page that scrolls it, the unfolded table's header holds the page's top edge while the
// rows pass under it, stands in its own place above them otherwise, hides with the card and goes
// with the folded table. The window is short: 150 less the header's 38 and 32 leaves less than
// the three rows' 102.
TEST_F(ScenarioCardTest, InAScrollingPageTheTablesHeaderHoldsTheTopEdgeOverTheRows) {
  QScrollArea page;
  page.resize(800, 150);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  // The space above and below leaves room to scroll the rows to either side of the top edge of a
  // page 150 high.
  column->addSpacing(400);
  column->addWidget(card);
  column->addSpacing(400);
  page.setWidgetResizable(true);
  page.setWidget(content);
  card->pinTableTo(&page);
  page.show();
  publishLoadedDetail();
  unfoldTable();
  ASSERT_NE(card->detailTable()->body(), nullptr);
  // A pinned header is a direct child of the viewport, not of the table, so it is looked for there
  // alone. The QPointer turns null when the header is deleted, which the end of the test relies
  // on.
  const QPointer<QWidget> header =
      page.viewport()->findChild<QWidget*>("scenario-detail-table-header", Qt::FindDirectChildrenOnly);
  ASSERT_NE(header, nullptr);
  QScrollBar* scroll = page.verticalScrollBar();
  const auto rowsTop = [&] { return card->detailTable()->body()->mapTo(page.viewport(), QPoint(0, 0)).y(); };

  // Scrolls until the rows start 20 below the top edge. From 438, for example, that is 418
  // further. As 20 is less than the header's 38, the header must overlap the rows.
  scroll->setValue(scroll->value() + rowsTop() - 20);
  runQueuedTurns();
  ASSERT_EQ(rowsTop(), 20);
  EXPECT_TRUE(header->isVisible());
  EXPECT_EQ(header->y(), 0);

  // The rows now start at 120, which leaves room above them, so the header sits directly on top of
  // them, from 82 to 120.
  scroll->setValue(scroll->value() - 100);
  runQueuedTurns();
  EXPECT_EQ(header->y() + header->height(), rowsTop());

  // The header does not belong to the card while pinned, so Qt does not hide it along with the
  // card; the table has to do so.
  card->hide();
  EXPECT_FALSE(header->isVisible());
  card->show();
  runQueuedTurns();
  EXPECT_TRUE(header->isVisible());

  unfoldTable();  // folds it again
  // Delivers pending deleteLater() calls now, so that the header's removal can be checked without
  // returning to an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(header, nullptr);
}

// Rows that fit the window under the header leave it in its place above them: three rows are
// 102 high under a header of 38: a window of 600 leaves 600 - 38 - 32 = 530, one of 172 just 102
// and one of 171 only 101.
TEST_F(ScenarioCardTest, TheHeaderHoldsThePagesEdgeOnlyWhenTheRowsAreTallerThanTheWindowLeaves) {
  QScrollArea page;
  page.resize(800, 600);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->addWidget(card);
  page.setWidgetResizable(true);
  page.setWidget(content);
  card->pinTableTo(&page);
  page.show();
  publishLoadedDetail();
  unfoldTable();
  ASSERT_NE(card->detailTable()->body(), nullptr);
  // Finds the header only while it is attached to the viewport. In its own place it is found below
  // the table instead.
  const auto pinnedHeader = [&] {
    return page.viewport()->findChild<QWidget*>("scenario-detail-table-header", Qt::FindDirectChildrenOnly);
  };
  EXPECT_FALSE(card->detailTable()->headerPinned());
  EXPECT_EQ(pinnedHeader(), nullptr);
  auto* header = card->detailTable()->findChild<QWidget*>("scenario-detail-table-header");
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->isVisibleTo(card));

  // Exactly enough room still counts as fitting; one pixel less makes the header pin.
  page.resize(800, 172);
  runQueuedTurns();
  EXPECT_FALSE(card->detailTable()->headerPinned());
  page.resize(800, 171);
  runQueuedTurns();
  EXPECT_TRUE(card->detailTable()->headerPinned());
  EXPECT_NE(pinnedHeader(), nullptr);

  // Growing the window must undo the pinning. The old header may still await deletion, so the
  // deferred deletes are delivered before the viewport is searched.
  page.resize(800, 600);
  runQueuedTurns();
  EXPECT_FALSE(card->detailTable()->headerPinned());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(pinnedHeader(), nullptr);
}

TEST_F(ScenarioCardTest, TheChartValueChoiceSwitchesWhatTheChartShowsEverywhere) {
  publishLoadedDetail();
  ASSERT_TRUE(card->chartField()->isVisibleTo(card));
  // Index 1 is 2027, with a net worth of 200,000.
  EXPECT_EQ(card->chart()->data().current.at(1).y(), 200);  // net worth in thousands
  const int rmd = card->chartField()->findText(QStringLiteral("RMD"));
  ASSERT_GE(rmd, 0);
  card->chartField()->setCurrentIndex(rmd);
  // QComboBox emits activated for a user's choice, not for setCurrentIndex(), so the signal is
  // sent by hand to act as one.
  emit card->chartField()->activated(rmd);
  runQueuedTurns();
  // The choice is stored in the shared provider, not just in this card. The points then follow the
  // distributions, 5,000 and 9,000 giving 5 and 9.
  EXPECT_EQ(container->read(app::projectionChartFieldProvider), app::ProjectionColumn::rmd);
  ASSERT_EQ(card->chart()->data().current.size(), 3u);
  EXPECT_EQ(card->chart()->data().current.at(0).y(), 5);
  EXPECT_EQ(card->chart()->data().current.at(2).y(), 9);

  // A choice made elsewhere shows here too.
  container->notifier(app::projectionChartFieldProvider)->set(app::ProjectionColumn::netWorth);
  runQueuedTurns();
  // The dropdown and the heading are set separately, so they are compared with each other after a
  // change from outside.
  EXPECT_EQ(card->chartField()->currentText(), card->findChild<QLabel*>("scenario-chart-heading")->text());
  EXPECT_EQ(card->chart()->data().current.at(2).y(), 300);
}

TEST_F(ScenarioCardTest, RetryAfterAFailedLoadLoadsAgainAndShowsTheDetail) {
  // A new result, so the first load of the median run fails.
  failNextLoad = true;
  engine::SimulationResult next = fiveRuns();
  next.resultId = "r2";
  // Clears the load from the fixture's setup, so the list holds just the attempts for the new
  // result.
  loads.clear();
  setResult(next);
  EXPECT_EQ(loads, (std::vector<int64_t>{0}));
  EXPECT_EQ(card->statusText(), "Year-by-year detail could not be loaded.");
  ASSERT_TRUE(card->retryButton()->isVisibleTo(card));
  // Not tried again by itself.
  runQueuedTurns();
  EXPECT_EQ(loads.size(), 1u);

  // The click schedules a render, and that render starts the load, so the second attempt shows up
  // only after the queued turns.
  QTest::mouseClick(card->retryButton(), Qt::LeftButton);
  runQueuedTurns();
  EXPECT_EQ(loads, (std::vector<int64_t>{0, 0}));
  // The retried load has succeeded, but its detail still has to come with a new result before the
  // status line goes and the chart appears.
  publishLoadedDetail();
  EXPECT_EQ(card->statusText(), "");
  EXPECT_TRUE(card->chart()->isVisibleTo(card));
}

}  // namespace
}  // namespace kestrova::ui
