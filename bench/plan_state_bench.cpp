// The plan state containers: a reload of the plans list with 100 stored plans (each publication
// is a fresh read of storage), and the dirty check of an open 200-row plan after an edit (the
// draft is a new object, the saved plan's canonical text is cached).
#include <benchmark/benchmark.h>

#include "app/data/plans_repository.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/reactive_test_support.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/plans/plan_review_state.h"
#include "app/state/plans/plans_provider.h"
#include "app/store/write_unit_test_support.h"
#include "bench/large_plan_document.h"

namespace {

using namespace kestrova;

void BM_PlansListReloadOf100Plans(benchmark::State& state) {
  auto database = std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory());
  app::PlansRepository repository(database.get());
  engine::Json document = bench::largePlanDocument();
  document["incomes"] = engine::Json::array({document["incomes"][0], document["incomes"][1]});
  document["expenses"] = engine::Json::array({document["expenses"][0], document["expenses"][1]});
  for (int i = 0; i < 100; ++i) {
    document["id"] = "plan-" + std::to_string(i);
    app::testing::waitForTask(repository.create(*bench::planOf(document)));
  }
  app::reactive::ProviderContainer container({app::tavorinDatabaseProvider.overrideWithValue(database)});
  const auto plans = container.notifier(app::plansProvider);
  for (auto _ : state) {
    benchmark::DoNotOptimize(app::reactive::testing::waitForOutcome(plans->reloadFromStorage()).value());
  }
}
BENCHMARK(BM_PlansListReloadOf100Plans)->Unit(benchmark::kMillisecond);

void BM_DirtyCheckOfA200RowPlanAfterAnEdit(benchmark::State& state) {
  const engine::FinancialPlanPtr saved = bench::planOf(bench::largePlanDocument());
  app::PlanReviewState review{saved, saved, {}, {}, nullptr, false};
  for (auto _ : state) {
    review.draftPlan = std::make_shared<const engine::FinancialPlan>(saved->copyWith({.name = "Edited"}));
    benchmark::DoNotOptimize(review.isDirty());
  }
}
BENCHMARK(BM_DirtyCheckOfA200RowPlanAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_DirtyCheckOfAnUnchangedDraft(benchmark::State& state) {
  const engine::FinancialPlanPtr saved = bench::planOf(bench::largePlanDocument());
  const app::PlanReviewState review{saved, bench::planOf(bench::largePlanDocument()), {}, {}, nullptr, false};
  for (auto _ : state) benchmark::DoNotOptimize(review.isDirty());
}
BENCHMARK(BM_DirtyCheckOfAnUnchangedDraft)->Unit(benchmark::kMicrosecond);

}  // namespace
