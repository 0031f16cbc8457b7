#include "ui/results/results_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "engine/base/errors.h"
#include "ui/results/legacy_value_callout.h"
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

struct PanelFixture : testing::Test {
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
  auto household = std::make_shared<const engine::UserAccountContext>(
      engine::UserAccountContext{.users = {{.id = "u1", .name = "Sam"}, {.id = "u2", .name = "Alex"}},
                                 .primaryUserId = "u1"});
  ResultsPanelInputs inputs{.projection = Projection::done,
                            .run = runOf(5),
                            .visibleUserIds = {"u1"},
                            .household = household,
                            .tableExpanded = true};
  panel.setInputs(inputs);
  std::vector<app::ProjectionColumn> toggled;
  QObject::connect(&panel, &ResultsPanel::columnToggled, [&](app::ProjectionColumn column) { toggled.push_back(column); });
  find<QPushButton>("projection-columns-button")->click();
  ProjectionColumnPicker* picker = panel.columnPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  auto tick = [&](const char* tile) {
    return picker->findChild<QWidget*>(QString::fromUtf8(tile))->findChild<QCheckBox*>();
  };
  EXPECT_TRUE(tick("projection-field-tile-agi")->isChecked());
  EXPECT_FALSE(tick("projection-age-tile-u2")->isChecked());
  // AGI holds no value in this plan.
  bool agiMarkedEmpty = false;
  for (auto* label : picker->findChild<QWidget*>(QStringLiteral("projection-field-tile-agi"))->findChildren<QLabel*>()) {
    agiMarkedEmpty |= !label->isHidden() && label->text() == QStringLiteral("No values in this plan");
  }
  EXPECT_TRUE(agiMarkedEmpty);

  tick("projection-field-tile-agi")->click();
  EXPECT_EQ(toggled, std::vector{app::ProjectionColumn::agi});
  // The containers answer with a new input; the ticks follow it.
  inputs.visibleColumns = app::projectionColumnSelection({app::ProjectionColumn::income});
  inputs.visibleUserIds = {"u1", "u2"};
  panel.setInputs(inputs);
  EXPECT_EQ(panel.columnPicker(), picker);
  EXPECT_FALSE(tick("projection-field-tile-agi")->isChecked());
  EXPECT_TRUE(tick("projection-field-tile-income")->isChecked());
  EXPECT_TRUE(tick("projection-age-tile-u2")->isChecked());
  picker->accept();
  QApplication::processEvents();
}

}  // namespace
}  // namespace kestrova::ui
