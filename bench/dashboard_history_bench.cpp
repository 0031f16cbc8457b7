// The Dashboard over 20 copies of the reference plan and the History chart over 10,000 recorded
// days, offscreen: the dashboard's build and first layout, the time until every comparison line
// holds its projection (bound by the engine, so it measures how the runs are scheduled), and the
// history chart's preparation and render.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLayout>
#include <fstream>

#include "app/data/global_settings_service.h"
#include "app/data/plans_repository.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/state/core/engine_data_folders.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "app/store/write_unit_test_support.h"
#include "ui/pages/dashboard/dashboard_page.h"
#include "ui/pages/history/financial_history_chart.h"
#include "ui/results/plan_comparison_table.h"

namespace {

using namespace kestrova;
using app::reactive::testing::runQueuedTurns;
using app::reactive::testing::waitForOutcome;

constexpr int planCount = 20;

engine::Json example(const std::string& name) {
  std::ifstream file(std::string(KESTROVA_EXAMPLES) + "/" + name);
  return engine::Json::parse(file);
}

app::DataFolderResolver folder(std::optional<std::string> path) {
  return [path]() -> QCoro::Task<std::optional<std::string>> { co_return path; };
}

// Twenty plans of a complete household, stored and loaded.
struct TwentyPlans {
  std::shared_ptr<app::TavorinDatabase> database =
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  app::reactive::ProviderContainer container{{app::tavorinDatabaseProvider.overrideWithValue(database),
                                              app::engineDataFoldersProvider.overrideWithValue(app::EngineDataFolders{
                                                  folder(KESTROVA_RULE_PACKS), folder(KESTROVA_HISTORICAL_DATASETS)})}};
  std::vector<std::string> ids;
  std::vector<app::reactive::Subscription> screens;

  TwentyPlans() {
    const engine::FinancialPlan reference = engine::FinancialPlan::decode(example("reference_plan.json")).plan;
    for (int i = 0; i < planCount; ++i) {
      const std::string id = "plan-" + std::to_string(i);
      ids.push_back(id);
      app::testing::waitForTask(app::PlansRepository(database.get())
                                    .create(reference.copyWith({.id = id, .name = "Plan " + std::to_string(i)})));
    }
    app::testing::waitForTask(app::GlobalSettingsService(database.get())
                                  .saveSettings(app::GlobalSettings{}.copyWith(
                                      {.userContext = std::make_shared<const engine::UserAccountContext>(
                                           engine::UserAccountContext::fromJson(example("household.json")))})));
    const auto state = engine::CurrentFinancialState::fromJson(example("state.json"), engine::DateTime::utc(2026));
    app::testing::waitForTask(container.notifier(app::currentFinancialStateProvider)->saveCurrentFinancialState(state));
    screens.push_back(container.listen(app::plansProvider, [](auto&&, auto&&) {}));
    waitForOutcome(container.notifier(app::plansProvider)->reloadFromStorage());
    runQueuedTurns();
  }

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
