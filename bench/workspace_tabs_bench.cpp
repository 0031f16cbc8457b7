// The four workspace tabs of a plan with 50 incomes and expenses, offscreen: each tab's build and
// first layout, opened through the route table as the shell opens it, with the plan's projection
// already run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "app/reactive/reactive_test_support.h"
#include "app/state/simulation/simulation_provider.h"
#include "bench/stored_plans.h"
#include "ui/pages/page_routes.h"
#include "ui/pages/plan_workspace_items.h"
#include "ui/theme/app_theme.h"

namespace {

using namespace kestrova;

// Times one workspace tab per benchmark argument, from building its page to laying it out and
// asking its size hint. The stored plan, its finished projection and the route table are set up
// before the loop, outside the timing, and shared by its iterations. Each iteration builds a new
// page and destroys it, so the destruction is timed too. Widgets need a running QApplication,
// which must exist before the benchmarks start.
constexpr int incomeRows = 20;
constexpr int expenseRows = 30;

// The reference plan with its incomes and expenses repeated to 50 rows.
engine::FinancialPlan fiftyRowPlan() {
  engine::Json document = bench::example("reference_plan.json");
  document["id"] = "fifty-rows";
  document["name"] = "Fifty rows";
  const auto repeat = [&document](const char* list, int rows) {
    const engine::Json originals = document[list];
    engine::Json repeated = engine::Json::array();
    for (int i = 0; i < rows; ++i) {
      // Cycles through the originals, so the list must hold at least one item; with three, rows 0,
      // 3 and 6 copy the first, and the row number added below tells them apart.
      engine::Json item = originals[static_cast<size_t>(i) % originals.size()];
      item["id"] = item["id"].get<std::string>() + "-" + std::to_string(i);
      item["name"] = item["name"].get<std::string>() + " " + std::to_string(i);
      // Divided by all the rows, not by the copies of one item: incomes of 60,000 and 40,000 over
      // 20 rows become ten of 3,000 and ten of 2,000, 50,000 a year in all.
      item["annualAmount"] = item["annualAmount"].get<double>() / rows;
      repeated.push_back(item);
    }
    document[list] = repeated;
  };
  repeat("incomes", incomeRows);
  repeat("expenses", expenseRows);
  return engine::FinancialPlan::decode(document).plan;
}

void BM_WorkspaceTabBuildAndFirstLayout(benchmark::State& state) {
  const auto tab = static_cast<app::PlanWorkspaceTab>(state.range(0));
  bench::StoredPlans plans({fiftyRowPlan()});
  const std::string planId = plans.ids.front();
  plans.screens.push_back(plans.container.listen(app::simulationProvider(planId), [](auto&&, auto&&) {}));
  app::reactive::testing::waitForOutcome(plans.container.readFuture(app::simulationProvider(planId)));
  const ui::PageRoutes routes = ui::pageRoutes();
  const ui::PageContext context{.container = &plans.container, .planId = QString::fromStdString(planId), .theme = [] {
                                  return ui::AppTheme::light(ui::SchemeVariant::tonalSpot, 0xFF3B6EA5);
                                }};
  for (auto _ : state) {
    std::unique_ptr<QWidget> page(routes.build(tab, context));
    page->resize(1280, 800);
    page->show();
    // Delivers the events that showing the page has queued, so their work falls inside the timed
    // iteration.
    QApplication::processEvents();
    benchmark::DoNotOptimize(page->sizeHint());
  }
  for (const ui::PlanWorkspaceItem& item : ui::NavigationConfig::planWorkspaceItems()) {
    if (item.tab == tab) state.SetLabel(item.label.toStdString());
  }
}
BENCHMARK(BM_WorkspaceTabBuildAndFirstLayout)->DenseRange(0, 3)->ArgNames({"tab"})->Unit(benchmark::kMillisecond);

}  // namespace
