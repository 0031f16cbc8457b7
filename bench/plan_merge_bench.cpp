// The three-way merge of plan edits and the content comparison of plans, on a plan of 200 rows
// (80 incomes, 100 expenses, 20 automatic investments): what a save or a rebuild of an open draft
// pays when the stored plan changed under it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/plan/plan_edit_merge.h"
#include "bench/large_plan_document.h"

namespace {

using namespace kestrova;
using bench::flow;
using bench::largePlanDocument;
using bench::planOf;
using engine::Json;

// Mine changes an income and inserts an expense; theirs renames the plan and changes another expense.
void BM_MergeEditsOfBothSides(benchmark::State& state) {
  const Json document = largePlanDocument();
  const auto base = planOf(document);
  Json mineDocument = document;
  mineDocument["incomes"][10]["annualAmount"] = 99999.0;
  mineDocument["expenses"].insert(mineDocument["expenses"].begin() + 50, flow("expense-new", "travel", 4000.0));
  Json theirsDocument = document;
  theirsDocument["name"] = "Renamed by the assistant";
  theirsDocument["expenses"][90]["annualAmount"] = 1.0;
  const auto mine = planOf(mineDocument);
  const auto theirs = planOf(theirsDocument);
  for (auto _ : state) benchmark::DoNotOptimize(app::mergePlanEdits(base, mine, theirs));
}
BENCHMARK(BM_MergeEditsOfBothSides)->Unit(benchmark::kMillisecond);

// Two equal plans held as distinct objects: the whole documents are built and compared.
void BM_SamePlanContent(benchmark::State& state) {
  const Json document = largePlanDocument();
  const auto a = planOf(document);
  const auto b = planOf(document);
  for (auto _ : state) benchmark::DoNotOptimize(app::samePlanContent(*a, *b));
}
BENCHMARK(BM_SamePlanContent)->Unit(benchmark::kMillisecond);

}  // namespace
