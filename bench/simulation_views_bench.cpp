// The simulation views with 10,000 runs: ranking the runs and mapping them to the percentile
// bands, as the scenario card and the distribution do once per result; and one repaint of the
// success-rate circle while a run reports progress. Offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "app/shaping/simulation_notes.h"
#include "ui/results/scenario_run_selection.h"
#include "ui/results/success_rate_circle.h"
#include "ui/theme/app_theme.h"

namespace {

using namespace kestrova;

engine::SimulationResult runsOf(int64_t count) {
  engine::SimulationResult result{
      .resultId = "bench", .scenario = engine::SimulationScenario(), .runDate = engine::DateTime::utc(2030)};
  for (int64_t i = 0; i < count; ++i) {
    engine::SimulationRunResult run;
    run.runIndex = i;
    run.success = i % 7 != 0;
    if (!run.success) run.terminationReason = "insufficient_funds";
    // A spread that is not already in order.
    run.finalNetWorth = static_cast<double>((i * 7919) % count) * 1000.0;
    run.finalNetWorthInflationAdjusted = run.finalNetWorth / 1.8;
    result.runResults.push_back(run);
  }
  result.metrics.totalRuns = count;
  return result;
}

void rankAndMapPercentiles(benchmark::State& state) {
  const engine::SimulationResult result = runsOf(state.range(0));
  for (auto _ : state) {
    ui::ScenarioRunSelection selection;
    selection.refresh(result, engine::SimulationRunRankingBasis::inflationAdjusted);
    benchmark::DoNotOptimize(selection.selectedRun(result, engine::SimulationRunRankingBasis::inflationAdjusted));
  }
}
BENCHMARK(rankAndMapPercentiles)->Arg(10'000)->ArgNames({"runs"})->Unit(benchmark::kMillisecond);

void circleRepaintDuringProgress(benchmark::State& state) {
  const ui::AppTheme theme = ui::AppTheme::light(ui::SchemeVariant::tonalSpot, 0xFF3B6EA5);
  ui::SuccessRateCircle circle(theme);
  QImage image(circle.size(), QImage::Format_ARGB32_Premultiplied);
  int64_t completed = 0;
  for (auto _ : state) {
    completed = (completed + 1) % 10'000;
    circle.setState({.running = true, .progress = std::pair<int64_t, int64_t>(completed, 10'000)});
    circle.render(&image);
  }
}
BENCHMARK(circleRepaintDuringProgress)->Unit(benchmark::kMicrosecond);

}  // namespace
