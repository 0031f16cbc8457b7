// The three-way merge of plan edits and the content comparison of plans, on a plan of 200 rows
// (80 incomes, 100 expenses, 20 automatic investments): what a save or a rebuild of an open draft
// pays when the stored plan changed under it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/plan/plan_edit_merge.h"
#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"

namespace {

using namespace kestrova;
using engine::Json;

Json flow(const std::string& id, const std::string& type, double annualAmount) {
  return {{"id", id},
          {"name", "Row " + id},
          {"type", type},
          {"annualAmount", annualAmount},
          {"frequency", "monthly"},
          {"inflationAdjusted", true}};
}

Json largePlanDocument() {
  Json incomes = Json::array();
  for (int i = 0; i < 80; ++i) incomes.push_back(flow("income-" + std::to_string(i), "salary", 1000.0 * (i + 1)));
  Json expenses = Json::array();
  for (int i = 0; i < 100; ++i) {
    expenses.push_back(flow("expense-" + std::to_string(i), "livingExpense", 500.0 * (i + 1)));
  }
  Json investments = Json::array();
  for (int i = 0; i < 20; ++i) {
    investments.push_back({{"id", "invest-" + std::to_string(i)},
                           {"name", "Buy " + std::to_string(i)},
                           {"strategy", "fixedAmount"},
                           {"sourceCashEntityId", "checking_cash"},
                           {"targetInvestmentAccountId", "brokerage"},
                           {"frequency", "monthly"},
                           {"amount", 100.0 * (i + 1)},
                           {"inflationAdjusted", true}});
  }
  return {{"id", "plan-large"},
          {"name", "Two hundred rows"},
          {"startDate", engine::DateTime::utc(2026, 1, 1).millisecondsSinceEpoch()},
          {"endDate", engine::DateTime::utc(2070, 12, 31).millisecondsSinceEpoch()},
          {"incomes", incomes},
          {"expenses", expenses},
          {"autoInvestments", investments}};
}

engine::FinancialPlanPtr planOf(const Json& document) {
  return std::make_shared<const engine::FinancialPlan>(engine::FinancialPlan::decode(document).plan);
}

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
