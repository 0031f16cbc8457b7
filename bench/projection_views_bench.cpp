// The projection views on screen: building the table's columns, a panel refresh after an edit,
// and the repaint of one scroll step of the 100-year, 41-column table. Offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <memory>

#include "ui/results/results_panel.h"

namespace {

using namespace kestrova;

// One summary per calendar year, 2026 to 2125. The scale multiplies the money amounts and the
// yearly inflation rate, so two runs with different scales differ in those cells in every year,
// while the inflation index and the marginal tax rate stay equal.
std::vector<engine::ProjectionPeriodSummary> hundredYears(double scale) {
  std::vector<engine::ProjectionPeriodSummary> summaries;
  for (int i = 0; i < 100; ++i) {
    engine::ProjectionPeriodSummary summary{
        .period = engine::Period(engine::DateTime::utc(2026 + i, 1, 1), engine::TimeSpan::year())};
    // Grows in a straight line: at scale 1.0 from 500,000 in the first year to 500,000 + 99 *
    // 12,345.6 = 1,722,214.4 in the last.
    summary.networthByOwner = {{"u1", scale * (500'000.0 + 12'345.6 * i)}};
    summary.networthChange = scale * 12'345.6;
    // Linear, not compounded: 1.0 in 2026 and 3.475 in 2125.
    summary.relativeInflationIndex = 1.0 + 0.025 * i;
    summary.incomeByType = {{engine::IncomeType::salary, scale * 90'000.0}};
    summary.expensesByType = {{engine::ExpenseType::livingExpense, scale * 60'000.0}};
    summary.federalAgi = scale * 88'000.0;
    summary.federalMarginalOrdinary = 0.22;
    summary.metrics.inflationAnnualRate = 0.025 * scale;
    summaries.push_back(std::move(summary));
  }
  return summaries;
}

ui::ProjectionTableText qtText() {
  // Built on the first call and kept, so the application's font is read once, and only when a
  // benchmark asks for it.
  static const ui::ProjectionTableFonts fonts = ui::projectionTableFonts(QApplication::font(), 1.0);
  return ui::projectionTableText(fonts);
}

void buildColumns(benchmark::State& state) {
  const auto summaries = hundredYears(1.0);
  // Argument 0 leaves the baseline without summaries. Argument 1 fills it at 0.97, so a salary of
  // 90,000 stands beside one of 87,300.
  const bool compare = state.range(0) != 0;
  ui::ProjectionBaseline baseline;
  if (compare) baseline.summaries = hundredYears(0.97);
  const auto text = qtText();
  for (auto _ : state) {
    auto columns = ui::buildProjectionColumns({}, app::MoneyDisplayMode::todayMoney, false, std::nullopt, summaries,
                                              text, {}, app::projectionColumnDisplayOrder(), {}, baseline);
    benchmark::DoNotOptimize(columns);
  }
}
BENCHMARK(buildColumns)->Arg(0)->Arg(1)->ArgNames({"baseline"})->Unit(benchmark::kMillisecond);

// The end date has to match the summaries: the hundredth year is 2026 + 99 = 2125.
std::shared_ptr<engine::PlanProjectionRun> hundredYearRun(double scale) {
  auto run = std::make_shared<engine::PlanProjectionRun>(
      engine::PlanProjectionRun{.baseSnapshot = engine::FinancialSnapshot{.date = engine::DateTime::utc(2026)},
                                .startDate = engine::DateTime::utc(2026, 1, 1),
                                .endDate = engine::DateTime::utc(2125, 12, 31),
                                .runDate = engine::DateTime::utc(2026, 1, 1)});
  run->summaries = hundredYears(scale);
  return run;
}

// The baseline is built at scale 1.0, so a run at any other scale differs from it in its amounts.
// Both runs are new objects on each call.
ui::ResultsPanelInputs expandedInputs(double scale) {
  return {.projection = ui::ResultsPanelInputs::Projection::done,
          .run = hundredYearRun(scale),
          .baseline = hundredYearRun(1.0),
          .visibleColumns = app::projectionColumnDisplayOrder(),
          .hasCalculationChanges = true,
          .showEmptyColumns = true,
          .tableExpanded = true};
}

const ui::AppTheme theme = ui::AppTheme::light(ui::SchemeVariant::tonalSpot, 0xFF3B6EA5);

// From a new draft projection to the panel painted again.
void refreshPanel(benchmark::State& state) {
  ui::ResultsPanel panel(theme, nullptr);
  panel.resize(1200, 800);
  panel.show();
  // Both inputs are made before the timing starts and then alternate, so each iteration hands the
  // panel a different run from the one before without timing the making of the data.
  const ui::ResultsPanelInputs first = expandedInputs(1.01);
  const ui::ResultsPanelInputs second = expandedInputs(1.02);
  bool flip = false;
  for (auto _ : state) {
    panel.setInputs(flip ? first : second);
    flip = !flip;
    // Paints before it returns. An update() would only queue the paint, and the loop would not
    // time it.
    panel.repaint();
  }
}
BENCHMARK(refreshPanel)->Unit(benchmark::kMillisecond);

// One scroll step of the table: sideways in its scrolling part, or down the page.
void scrollTable(benchmark::State& state) {
  const bool sideways = state.range(0) != 0;
  ui::ResultsPanel panel(theme, nullptr);
  panel.resize(1200, 800);
  panel.setInputs(expandedInputs(1.01));
  panel.show();
  // Handles the events that showing the panel has queued, so the first layout is not charged to
  // the first scroll step.
  QApplication::processEvents();
  QScrollBar* bar =
      sideways ? panel.tableBody()->scrollingPart()->horizontalScrollBar() : panel.page()->verticalScrollBar();
  int step = 0;
  for (auto _ : state) {
    // Moves 40 units a step and wraps before the end: with a maximum of 100 the values run 0, 40,
    // 80, 20, 60, 0. The lower bound of 1 avoids a remainder by zero when there is nothing to
    // scroll.
    bar->setValue((step++ * 40) % std::max(1, bar->maximum()));
    panel.repaint();
  }
}
BENCHMARK(scrollTable)->Arg(0)->Arg(1)->ArgNames({"sideways"})->Unit(benchmark::kMillisecond);

}  // namespace
