#include "ui/results/results_panel.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>

#include "engine/base/errors.h"
#include "ui/charts/projection_field_chart.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/icon_test_support.h"
#include "ui/results/legacy_value_callout.h"
#include "ui/results/picker_tile_test_support.h"
#include "ui/results/projection_column_picker.h"

namespace kestrova::ui {
namespace {

using engine::DateTime;
using Projection = ResultsPanelInputs::Projection;

engine::ProjectionPeriodSummary yearOf(int64_t year, double netWorth) {
  engine::ProjectionPeriodSummary summary{.period =
                                              engine::Period(DateTime::utc(year, 1, 1), engine::TimeSpan::year())};
  summary.networthByOwner = {{"u1", netWorth}};
  return summary;
}

PlanProjectionRunPtr runOf(int years, bool ranOut = false) {
  auto run = std::make_shared<engine::PlanProjectionRun>(
      engine::PlanProjectionRun{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2026)},
                                .startDate = DateTime::utc(2026, 1, 1),
                                .endDate = DateTime::utc(2026 + years + 5, 12, 31),
                                .runDate = DateTime::utc(2026, 1, 1)});
  for (int i = 0; i < years; ++i) run->summaries.push_back(yearOf(2026 + i, 100'000.0 * (i + 1)));
  if (ranOut) {
    run->status = engine::PlanProjectionStatus::outOfFunds;
    run->stoppedAt = DateTime::utc(2026 + years, 6, 1);
  }
  return run;
}

struct PanelFixture : ::testing::Test {
  AppTheme theme = AppTheme::light(SchemeVariant::tonalSpot, 0xFF3B6EA5);
  std::vector<std::string> reported;
  ResultsPanel panel{theme, [this](const std::string& context, const std::exception_ptr& error) {
                       try {
                         std::rethrow_exception(error);
                       } catch (const std::exception& e) {
                         reported.push_back(context + ": " + e.what());
                       }
                     }};

  void SetUp() override {
    panel.resize(800, 600);
    panel.show();
  }

  template <typename T>
  T* find(const char* name) const {
    return panel.findChild<T*>(QString::fromUtf8(name));
  }
};

TEST_F(PanelFixture, LogsAFailureOncePerDistinctError) {
  ResultsPanelInputs failed{.projection = Projection::failed,
                            .error = std::make_exception_ptr(engine::StateError("engine gave up"))};
  panel.setInputs(failed);
  panel.setInputs(failed);
  failed.mode = app::MoneyDisplayMode::futureMoney;
  panel.setInputs(failed);
  EXPECT_EQ(reported, (std::vector<std::string>{"Run projection: engine gave up"}));
  EXPECT_NE(find<QWidget>("projection-stopped-card"), nullptr);
  panel.setInputs(
      {.projection = Projection::failed, .error = std::make_exception_ptr(engine::StateError("something else"))});
  EXPECT_EQ(reported.size(), 2u);
}

TEST_F(PanelFixture, EmptyAndStoppedRunsShowTheirPagesWithoutATable) {
  panel.setInputs({.projection = Projection::done, .run = runOf(0)});
  EXPECT_EQ(find<QWidget>("projection-verdict"), nullptr);

  panel.setInputs({.projection = Projection::done, .run = runOf(0, true), .tableExpanded = true});
  EXPECT_NE(find<QWidget>("projection-verdict"), nullptr);
  EXPECT_NE(find<QPushButton>("solver-prompt-spending"), nullptr);
  EXPECT_NE(find<QLabel>("projection-no-annual-rows"), nullptr);
  EXPECT_EQ(find<QLabel>("projection-chart-heading")->text(), QStringLiteral("Net Worth"));
  EXPECT_EQ(panel.tableBody(), nullptr);
  EXPECT_TRUE(reported.empty());
}

TEST_F(PanelFixture, ALastingRunOffersRetirementAndShowsTheTableWhenExpanded) {
  panel.setInputs({.projection = Projection::done, .run = runOf(30)});
  EXPECT_NE(find<QPushButton>("solver-prompt-retirement"), nullptr);
  EXPECT_EQ(find<QWidget>("projection-compare-baseline-toggle"), nullptr);
  EXPECT_EQ(panel.tableBody(), nullptr);
  EXPECT_EQ(find<QLabel>("projection-table-summary-projection-table")->text(), QStringLiteral("30 years · 2 columns"));

  panel.setInputs({.projection = Projection::done, .run = runOf(30), .tableExpanded = true});
  ASSERT_NE(panel.tableBody(), nullptr);
  EXPECT_EQ(panel.columns().columns.front().cells.size(), 30u);
  // Every default column but the two fixed ones holds only zeros or blanks here.
  // The notice may be shortened to fit; its tooltip holds it whole.
  auto* notice = find<QLabel>("projection-empty-columns-notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->toolTip(), QStringLiteral("23 columns hidden — no values in this plan"));
  QApplication::processEvents();
  // Scrolled far down, the header stays at the top of the page.
  panel.page()->verticalScrollBar()->setValue(panel.page()->verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_EQ(panel.tableHeader()->y(), 0);
}

TEST_F(PanelFixture, ARunOutOfMoneyOffersSpendingAndComparesWithTheSavedPlan) {
  panel.setInputs({.projection = Projection::done,
                   .run = runOf(15, true),
                   .baseline = runOf(20),
                   .hasCalculationChanges = true,
                   .tableExpanded = true});
  EXPECT_NE(find<QPushButton>("solver-prompt-spending"), nullptr);
  EXPECT_NE(find<QWidget>("projection-stopped-card"), nullptr);
  EXPECT_NE(find<QPushButton>("projection-compare-baseline-toggle"), nullptr);
  EXPECT_TRUE(panel.columns().columns.front().tooltip.ends_with("Blank means no change."));
  bool sawStatus = false;
  for (auto* label : panel.findChildren<QLabel*>()) {
    sawStatus |= label->text() == QStringLiteral("was: lasts the full horizon");
  }
  EXPECT_TRUE(sawStatus);
}

TEST_F(PanelFixture, TheLegacyCalloutStandsUnderTheExpandedTableOnly) {
  ResultsPanelInputs inputs{.projection = Projection::done,
                            .run = runOf(10),
                            .mode = app::MoneyDisplayMode::futureMoney,
                            .legacy = engine::LegacyValueEstimate{.netOfTaxLegacyValue = 2'500'000, .taxYear = 2036}};
  panel.setInputs(inputs);
  EXPECT_EQ(find<LegacyValueCallout>("legacy-value-callout"), nullptr);
  bool sawChip = false;
  for (auto* label : panel.findChildren<QLabel*>()) sawChip |= label->text() == QStringLiteral("Legacy value");
  EXPECT_TRUE(sawChip);

  inputs.tableExpanded = true;
  panel.setInputs(inputs);
  auto* callout = find<LegacyValueCallout>("legacy-value-callout");
  ASSERT_NE(callout, nullptr);
  EXPECT_EQ(callout->value()->text(), QStringLiteral("$2.50M"));
}

TEST_F(PanelFixture, TheColumnPickerOpensFromTheToolbarAndFollowsEveryInput) {
  auto household = std::make_shared<const engine::UserAccountContext>(engine::UserAccountContext{
      .users = {{.id = "u1", .name = "Sam"}, {.id = "u2", .name = "Alex"}}, .primaryUserId = "u1"});
  ResultsPanelInputs inputs{.projection = Projection::done,
                            .run = runOf(5),
                            .visibleUserIds = {"u1"},
                            .household = household,
                            .tableExpanded = true};
  panel.setInputs(inputs);
  std::vector<app::ProjectionColumn> toggled;
  QObject::connect(&panel, &ResultsPanel::columnToggled,
                   [&](app::ProjectionColumn column) { toggled.push_back(column); });
  find<QPushButton>("projection-columns-button")->click();
  ProjectionColumnPicker* picker = panel.columnPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  auto tick = [&](const char* tile) { return testing::ShownPickerTile(*picker, QString::fromUtf8(tile)); };
  EXPECT_TRUE(tick("projection-field-tile-agi").ticked());
  EXPECT_FALSE(tick("projection-age-tile-u2").ticked());
  // AGI holds no value in this plan.
  EXPECT_EQ(tick("projection-field-tile-agi").subtitle(), QStringLiteral("No values in this plan"));

  tick("projection-field-tile-agi").click();
  EXPECT_EQ(toggled, std::vector{app::ProjectionColumn::agi});
  // The containers answer with a new input; the ticks follow it.
  inputs.visibleColumns = app::projectionColumnSelection({app::ProjectionColumn::income});
  inputs.visibleUserIds = {"u1", "u2"};
  panel.setInputs(inputs);
  EXPECT_EQ(panel.columnPicker(), picker);
  EXPECT_FALSE(tick("projection-field-tile-agi").ticked());
  EXPECT_TRUE(tick("projection-field-tile-income").ticked());
  EXPECT_TRUE(tick("projection-age-tile-u2").ticked());
  picker->accept();
  QApplication::processEvents();
}

// A screen reader finds every control of the fullest panel by name, the column picker's included.
TEST_F(PanelFixture, EveryControlHasANameAndAKey) {
  auto household = std::make_shared<const engine::UserAccountContext>(engine::UserAccountContext{
      .users = {{.id = "u1", .name = "Sam"}, {.id = "u2", .name = "Alex"}}, .primaryUserId = "u1"});
  panel.setInputs({.projection = Projection::done,
                   .run = runOf(15, true),
                   .baseline = runOf(20),
                   .hasCalculationChanges = true,
                   .household = household,
                   .tableExpanded = true,
                   .legacy = engine::LegacyValueEstimate{.netOfTaxLegacyValue = 2'500'000, .taxYear = 2036}});
  ASSERT_NE(find<QPushButton>("projection-compare-baseline-toggle"), nullptr);
  QStringList faults = testing::controlsWithoutNameOrKey(&panel);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  panel.openColumnPicker();
  ASSERT_NE(panel.columnPicker(), nullptr);
  faults = testing::controlsWithoutNameOrKey(panel.columnPicker());
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  panel.columnPicker()->accept();
  QApplication::processEvents();
}

// The prompts, the comparison chip, the table's buttons and the stop card's mark take the new
// theme's colours while the panel stands as it was built.
TEST_F(PanelFixture, IconsTakeTheColoursOfANewTheme) {
  const AppTheme light = testing::defaultTheme(false);
  const AppTheme dark = testing::defaultTheme(true);
  testing::AppliedTheme applied(light);
  panel.setInputs({.projection = Projection::done,
                   .run = runOf(15, true),
                   .baseline = runOf(20),
                   .hasCalculationChanges = true,
                   .tableExpanded = true});
  QApplication::processEvents();
  const QWidget* built = find<QWidget>("projection-stopped-card");
  ASSERT_NE(built, nullptr);
  EXPECT_GE(testing::iconInks(&panel).size(), 5u);
  const QStringList faults = testing::iconsNotFollowingTheTheme(&panel, light, dark, applied);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(find<QWidget>("projection-stopped-card"), built);
}

// The projection a plan of two working decades and a long retirement shows: 52 years, every
// column, its table folded.
ResultsPanelInputs fiftyTwoYears() {
  return {.projection = Projection::done, .run = runOf(52), .showEmptyColumns = true};
}

// A draft of that plan that runs out in its last year, against the saved plan: a page too long
// for the window even with the table folded.
ResultsPanelInputs fiftyTwoYearsRunningOut() {
  const engine::LegacyValueEstimate legacy{.netOfTaxLegacyValue = 2'500'000, .taxYear = 2077};
  return {.projection = Projection::done,
          .run = runOf(52, true),
          .baseline = runOf(52),
          .hasCalculationChanges = true,
          .showEmptyColumns = true,
          .legacy = legacy,
          .baselineLegacy = legacy};
}

// Where a widget's top stands in the page's viewport.
int topInView(const ResultsPanel& panel, const QWidget* widget) {
  return widget->mapTo(panel.page()->viewport(), QPoint(0, 0)).y();
}

void settle() {
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

// A page scrolled down takes in a new page that holds the table, when the table opens or the
// money mode changes; once the new page is in place the header stands pinned at the top.
TEST_F(PanelFixture, AScrolledPageOpensTheTableAndChangesMoneyModeWithTheHeaderPinned) {
  for (const QSize size : {QSize(800, 600), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    panel.resize(size);
    ResultsPanelInputs inputs = fiftyTwoYearsRunningOut();
    const QMetaObject::Connection chevron = QObject::connect(&panel, &ResultsPanel::tableToggled, [&] {
      inputs.tableExpanded = !inputs.tableExpanded;
      panel.setInputs(inputs);
    });
    panel.setInputs(inputs);
    settle();
    QScrollBar* page = panel.page()->verticalScrollBar();
    ASSERT_GT(page->maximum(), 0);
    page->setValue(page->maximum());
    QTest::mouseClick(find<QToolButton>("projection-table-toggle-projection-table"), Qt::LeftButton);
    settle();
    ASSERT_NE(panel.tableBody(), nullptr);
    // Into the rows: the header holds the top edge over them.
    page->setValue(page->value() + topInView(panel, panel.tableBody()) + 300);
    settle();
    EXPECT_EQ(panel.tableHeader()->y(), 0);
    EXPECT_TRUE(panel.tableHeader()->isVisible());

    const int scrolled = page->value();
    inputs.mode = app::MoneyDisplayMode::futureMoney;
    panel.setInputs(inputs);
    settle();
    EXPECT_EQ(page->value(), scrolled);
    EXPECT_EQ(panel.tableHeader()->y(), 0);
    EXPECT_LT(topInView(panel, panel.tableBody()), 0);
    QObject::disconnect(chevron);
  }
}

// The one visible sideways scroll bar of the table, or none.
QScrollBar* shownSidewaysBar(const ResultsPanel& panel) {
  for (auto* bar : panel.findChildren<QScrollBar*>()) {
    if (bar->orientation() == Qt::Horizontal && bar->isVisible() && bar->maximum() > 0) return bar;
  }
  return nullptr;
}

TEST_F(PanelFixture, TheTablesSidewaysBarStaysInViewWhileTheRowsReachTheBottomEdge) {
  ResultsPanelInputs inputs = fiftyTwoYears();
  inputs.tableExpanded = true;
  panel.setInputs(inputs);
  settle();
  QWidget* view = panel.page()->viewport();
  QScrollBar* page = panel.page()->verticalScrollBar();
  // The rows start in view and run far below it.
  page->setValue(page->value() + topInView(panel, panel.tableBody()) - 150);
  settle();
  QScrollBar* bar = shownSidewaysBar(panel);
  ASSERT_NE(bar, nullptr);
  const QRect shown(bar->mapTo(view, QPoint(0, 0)), bar->size());
  EXPECT_EQ(shown.bottom(), view->height() - 1);
  EXPECT_TRUE(view->rect().contains(shown));
  // It moves the rows and the header, and follows them.
  bar->setValue(200);
  EXPECT_EQ(panel.tableBody()->offset(), 200);
  EXPECT_EQ(panel.tableHeader()->offset(), 200);
  panel.tableBody()->setOffset(90);
  EXPECT_EQ(bar->value(), 90);

  // At the page's end it stands right under the last row.
  page->setValue(page->maximum());
  settle();
  const QWidget* rows = panel.tableBody();
  EXPECT_EQ(bar->mapTo(view, QPoint(0, 0)).y(), topInView(panel, rows) + rows->height());
  // Scrolled back above the table, it waits in its place under the rows.
  page->setValue(0);
  settle();
  EXPECT_GE(bar->mapTo(view, QPoint(0, 0)).y(), view->height());
}

TEST_F(PanelFixture, ShiftOrATiltedWheelOverTheRowsScrollsThemSideways) {
  ResultsPanelInputs inputs = fiftyTwoYears();
  inputs.tableExpanded = true;
  panel.setInputs(inputs);
  settle();
  QScrollBar* page = panel.page()->verticalScrollBar();
  page->setValue(page->value() + topInView(panel, panel.tableBody()) - 100);
  settle();
  const int pageAt = page->value();
  // Whether the rows took the turn; one they leave goes on to the page.
  const auto turn = [](QWidget* over, QPoint angle, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(QPointF(20, 20), over->mapToGlobal(QPointF(20, 20)), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
    return wheel.isAccepted();
  };
  ProjectionTableBody* body = panel.tableBody();
  EXPECT_TRUE(turn(body->scrollingPart()->viewport(), {0, -120}, Qt::ShiftModifier));
  EXPECT_EQ(body->offset(), 60);
  EXPECT_TRUE(turn(body->frozenPart()->viewport(), {-120, 0}, Qt::NoModifier));
  EXPECT_EQ(body->offset(), 120);
  EXPECT_TRUE(turn(panel.tableHeader()->scrollingPart()->viewport(), {0, 120}, Qt::ShiftModifier));
  EXPECT_EQ(body->offset(), 60);
  EXPECT_EQ(panel.tableHeader()->offset(), 60);
  EXPECT_EQ(page->value(), pageAt);
  // A plain turn is the page's.
  EXPECT_FALSE(turn(body->scrollingPart()->viewport(), {0, -120}, Qt::NoModifier));
  EXPECT_EQ(body->offset(), 60);
}

TEST_F(PanelFixture, ThePageShowsItsScrollBarOnlyWhenItDoesNotFit) {
  panel.resize(1280, 800);
  panel.setInputs({.projection = Projection::failed, .error = std::make_exception_ptr(engine::StateError("no rules"))});
  settle();
  EXPECT_FALSE(panel.page()->verticalScrollBar()->isVisible());
  ResultsPanelInputs inputs = fiftyTwoYears();
  inputs.tableExpanded = true;
  panel.setInputs(inputs);
  settle();
  EXPECT_TRUE(panel.page()->verticalScrollBar()->isVisible());
}

// The "Chart value" list holds every chartable column; open, it stays inside the window and
// under its 400 pixels, also when the field sits low in the window.
TEST_F(PanelFixture, TheChartValueListFitsTheWindow) {
  panel.setInputs({.projection = Projection::done, .run = runOf(30)});
  settle();
  auto* chooser = find<QComboBox>("projection-chart-field");
  ASSERT_NE(chooser, nullptr);
  ASSERT_EQ(chooser->count(), 40);
  const QRect window(panel.mapToGlobal(QPoint(0, 0)), panel.size());
  for (const bool low : {false, true}) {
    SCOPED_TRACE(low ? "low" : "high");
    QScrollBar* page = panel.page()->verticalScrollBar();
    page->setValue(low ? std::max(0, page->value() + topInView(panel, chooser) - 500) : 0);
    settle();
    chooser->showPopup();
    settle();
    QWidget* list = chooser->view()->window();
    ASSERT_TRUE(list->isVisible());
    EXPECT_LE(list->height(), 400);
    EXPECT_TRUE(window.contains(list->geometry())) << list->geometry().y() << "+" << list->height();
    chooser->hidePopup();
    settle();
  }
}

}  // namespace
}  // namespace kestrova::ui

namespace kestrova::ui {
namespace {

// How many shown widgets of the panel carry this key.
int countOf(const ResultsPanel& panel, const char* key) {
  return static_cast<int>(panel.findChildren<QWidget*>(QString::fromUtf8(key)).size());
}

bool showsText(const ResultsPanel& panel, const QString& text) {
  for (auto* label : panel.findChildren<QLabel*>()) {
    if (label->text() == text) return true;
  }
  return false;
}

// The fullest input and a plain one, in turns and without a turn of the event loop between them:
// each part that comes and goes is there exactly once when its input asks for it, and gone with
// its texts otherwise.
TEST_F(PanelFixture, PartsThatComeAndGoAreThereOnceOrNotAtAll) {
  const ResultsPanelInputs full = fiftyTwoYearsRunningOut();
  ResultsPanelInputs plain{.projection = Projection::done, .run = runOf(30)};
  ResultsPanelInputs fullOpen = full;
  fullOpen.tableExpanded = true;
  struct Step {
    const char* name;
    const ResultsPanelInputs* inputs;
    bool rich;
  };
  const Step steps[] = {{"full", &fullOpen, true},
                        {"plain", &plain, false},
                        {"full again", &fullOpen, true},
                        {"plain again", &plain, false},
                        {"full a third time", &fullOpen, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    panel.setInputs(*step.inputs);
    const int once = step.rich ? 1 : 0;
    EXPECT_EQ(countOf(panel, "projection-compare-baseline-toggle"), once);
    EXPECT_EQ(countOf(panel, "projection-stopped-card"), once);
    EXPECT_EQ(countOf(panel, "legacy-value-callout"), once);
    EXPECT_EQ(countOf(panel, "solver-prompt-spending"), once);
    EXPECT_EQ(countOf(panel, "solver-prompt-retirement"), 1 - once);
    EXPECT_EQ(countOf(panel, "projection-empty-columns-notice"), once);
    EXPECT_EQ(showsText(panel, QStringLiteral("was: lasts the full horizon")), step.rich);
    EXPECT_EQ(showsText(panel, QStringLiteral("Status")), step.rich);
    EXPECT_EQ(panel.tableBody() != nullptr, step.rich);
  }
  QApplication::processEvents();
  EXPECT_EQ(countOf(panel, "projection-stopped-card"), 1);
}

// While the plan runs again the loading page stands in; the results come back as the same
// widgets, scrolled where they were, with the table's header pinned again.
TEST_F(PanelFixture, TheResultsComeBackAsTheyWereLeftAfterARun) {
  ResultsPanelInputs inputs = fiftyTwoYears();
  inputs.tableExpanded = true;
  panel.setInputs(inputs);
  settle();
  QScrollBar* page = panel.page()->verticalScrollBar();
  page->setValue(page->value() + topInView(panel, panel.tableBody()) + 300);
  settle();
  const int scrolled = page->value();
  const QPointer<QWidget> verdict = find<QWidget>("projection-verdict");
  const QPointer<ProjectionTableBody> body = panel.tableBody();
  const QPointer<ProjectionTableHeader> header = panel.tableHeader();
  ASSERT_NE(header, nullptr);

  panel.setInputs({.projection = Projection::loading});
  settle();
  EXPECT_EQ(find<QWidget>("projection-verdict"), nullptr);
  EXPECT_EQ(panel.tableBody(), nullptr);
  EXPECT_TRUE(showsText(panel, QStringLiteral("Running projection…")));
  ASSERT_NE(header, nullptr);
  EXPECT_FALSE(header->isVisible());

  inputs.run = runOf(52);
  panel.setInputs(inputs);
  settle();
  EXPECT_EQ(find<QWidget>("projection-verdict"), verdict.data());
  EXPECT_EQ(panel.tableBody(), body.data());
  EXPECT_NE(body, nullptr);
  EXPECT_EQ(page->value(), scrolled);
  EXPECT_TRUE(header->isVisible());
  EXPECT_EQ(header->y(), 0);
}

// Each change of what the chart draws reaches the same chart: its column, the saved plan beside
// it, and back. Thirty years that gain 100,000 each end at 3,000,000; the chart plots thousands.
TEST_F(PanelFixture, TheSameChartRedrawsForEachChangeOfWhatItDraws) {
  auto gaining = std::make_shared<engine::PlanProjectionRun>(*runOf(30));
  for (auto& summary : gaining->summaries) summary.networthChange = 100'000;
  ResultsPanelInputs inputs{.projection = Projection::done, .run = gaining, .baseline = runOf(20)};
  panel.setInputs(inputs);
  const QPointer<ProjectionFieldChart> chart = panel.findChild<ProjectionFieldChart*>();
  ASSERT_NE(chart, nullptr);
  struct Step {
    const char* name;
    std::function<void(ResultsPanelInputs&)> change;
    const char* heading;
    double lastPoint;
    bool savedPlanShown;
  };
  const Step steps[] = {
      {"net worth change", [](auto& in) { in.chartColumn = app::ProjectionColumn::netWorthChange; }, "Net Worth Change",
       100, false},
      {"against the saved plan", [](auto& in) { in.hasCalculationChanges = true; }, "Net Worth Change", 100, true},
      {"net worth", [](auto& in) { in.chartColumn = app::ProjectionColumn::netWorth; }, "Net Worth", 3'000, true},
      {"saved plan turned off", [](auto& in) { in.compareBaseline = false; }, "Net Worth", 3'000, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(inputs);
    panel.setInputs(inputs);
    EXPECT_EQ(panel.findChild<ProjectionFieldChart*>(), chart.data());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(find<QLabel>("projection-chart-heading")->text(), QString::fromUtf8(step.heading));
    ASSERT_FALSE(chart->data().current.empty());
    EXPECT_DOUBLE_EQ(chart->data().current.back().y(), step.lastPoint);
    EXPECT_EQ(!chart->data().baseline.empty(), step.savedPlanShown);
  }
}

// A run of the plan again puts the loading page up for a while; the focus comes back to where
// it was in the results, for the chart's column choice and for the comparison chip.
TEST_F(PanelFixture, FocusComesBackAfterTheLoadingPage) {
  panel.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
  ResultsPanelInputs inputs = fiftyTwoYearsRunningOut();
  panel.setInputs(inputs);
  settle();
  for (const char* key : {"projection-chart-field", "projection-compare-baseline-toggle"}) {
    SCOPED_TRACE(key);
    QWidget* focused = find<QWidget>(key);
    ASSERT_NE(focused, nullptr);
    focused->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), focused);
    panel.setInputs({.projection = Projection::loading});
    settle();
    panel.setInputs(inputs);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), focused);
  }
}

}  // namespace
}  // namespace kestrova::ui
