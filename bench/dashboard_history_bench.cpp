// The Dashboard over 20 copies of the reference plan and the History chart over 10,000 recorded
// days, offscreen: the dashboard's build and first layout, the time until every comparison line
// holds its projection (bound by the engine, so it measures how the runs are scheduled), and the
// history chart's preparation and render.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>

#include "app/reactive/reactive_test_support.h"
#include "app/state/simulation/simulation_provider.h"
#include "bench/stored_plans.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/history/financial_history_chart.h"
#include "ui/results/plan_comparison_table.h"

namespace {

using namespace kestrova;
using app::reactive::testing::runQueuedTurns;

constexpr int planCount = 20;

std::vector<engine::FinancialPlan> twentyPlans() {
  const engine::FinancialPlan reference = bench::referencePlan();
  std::vector<engine::FinancialPlan> plans;
  for (int i = 0; i < planCount; ++i) {
    plans.push_back(reference.copyWith({.id = "plan-" + std::to_string(i), .name = "Plan " + std::to_string(i)}));
  }
  return plans;
}

// Twenty plans of a complete household, stored and loaded.
struct TwentyPlans : bench::StoredPlans {
  TwentyPlans() : StoredPlans(twentyPlans()) {}

  bool allRowsFilled(const ui::DashboardPage& page) const {
    for (const std::string& id : ids) {
      const std::vector<QString> texts = page.comparison()->lineTexts(id);
      if (texts.size() < 2 || texts[1] == QStringLiteral("Running…")) return false;
    }
    return true;
  }
};

// With every projection already run: the page's own cost.
void BM_DashboardBuildAndFirstLayout(benchmark::State& state) {
  TwentyPlans plans;
  {
    ui::DashboardPage warm(plans.container);
    while (!plans.allRowsFilled(warm)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (const std::string& id : plans.ids) {
      plans.screens.push_back(plans.container.listen(app::simulationProvider(id), [](auto&&, auto&&) {}));
    }
  }
  for (auto _ : state) {
    ui::DashboardPage page(plans.container);
    page.resize(1280, 800);
    page.layout()->activate();
    page.grab();
    benchmark::DoNotOptimize(page.sizeHint());
  }
}
BENCHMARK(BM_DashboardBuildAndFirstLayout)->Unit(benchmark::kMillisecond);

// From opening the page until the last comparison line holds its projection.
void BM_DashboardUntilEveryRowIsFilled(benchmark::State& state) {
  TwentyPlans plans;
  for (auto _ : state) {
    plans.container.invalidate(app::simulationProvider);
    runQueuedTurns();
    ui::DashboardPage page(plans.container);
    page.resize(1280, 800);
    page.show();
    while (!plans.allRowsFilled(page)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
}
BENCHMARK(BM_DashboardUntilEveryRowIsFilled)->Unit(benchmark::kMillisecond)->Iterations(3);

ui::HistoryChartInput tenThousandDays() {
  ui::HistoryChartInput input{.planName = "Reference plan"};
  const engine::DateTime first = engine::DateTime::utc(1999, 1, 1);
  for (int day = 0; day < 10'000; ++day) {
    const auto date = first.add(std::chrono::days(day)).calendarDate();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year), static_cast<int>(date.month),
                  static_cast<int>(date.day));
    input.history.push_back({text, 100'000.0 + 50.0 * day});
    if (day % 30 == 0) input.projected.push_back({day, 100'000.0 + 45.0 * day});
  }
  return input;
}

void BM_HistoryChartPreparation(benchmark::State& state) {
  const ui::HistoryChartInput input = tenThousandDays();
  for (auto _ : state) benchmark::DoNotOptimize(ui::historyChartData(input));
}
BENCHMARK(BM_HistoryChartPreparation)->Unit(benchmark::kMillisecond);

void BM_HistoryChartRender(benchmark::State& state) {
  ui::FinancialHistoryChart chart([] { return ui::AppTheme::light(ui::SchemeVariant::tonalSpot, 0xFF3B6EA5); });
  chart.resize(1000, 300);
  chart.setInput(tenThousandDays());
  for (auto _ : state) benchmark::DoNotOptimize(chart.grab());
}
BENCHMARK(BM_HistoryChartRender)->Unit(benchmark::kMillisecond);

}  // namespace
