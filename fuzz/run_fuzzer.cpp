// A short projection of any decoded plan, from a fixed small state and household: the run
// completes, stops out of funds or ends with one of the engine's own errors.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/api/finance_engine_api.h"
#include "engine/base/errors.h"
#include "engine/plan/anchor_resolution.h"
#include "fuzz/json_text.h"
#include "source_paths.h"

namespace {

using namespace kestrova::engine;

// Runs longer than this explore nothing new and make the fuzzer slow; it moves dates instead.
constexpr int64_t longestRunYears = 5;

// Cash, a taxable, a pre-tax and a Roth account, a house with its loan and a card debt, under
// the ids the example plans name.
constexpr std::string_view stateText = R"json({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 25000.0, "owners": ["alex", "sam"]}],
  "investmentAccounts": [
    {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 150000.0, "costBasis": 110000.0,
     "reinvestDividends": true, "allocation": {"stock": 0.7, "bond": 0.25, "cash": 0.05},
     "defaultFrequency": "quarterly", "owners": ["alex", "sam"]},
    {"id": "alex_401k", "name": "Alex 401(k)", "type": "traditional401k", "balance": 320000.0,
     "reinvestDividends": true, "allocation": {"stock": 0.8, "bond": 0.2}, "owners": ["alex"]},
    {"id": "sam_roth", "name": "Sam Roth IRA", "type": "rothIRA", "balance": 90000.0, "allocation": {"stock": 1.0},
     "owners": ["sam"]}],
  "assets": [{"id": "home", "name": "Home", "type": "house", "value": 650000.0, "purchasePrice": 480000.0,
              "loan": {"principal": 384000.0, "currentBalance": 298000.0, "annualInterestRate": 0.0375,
                       "termMonths": 360, "startDate": 1433116800000}}],
  "debts": [{"id": "card", "name": "Credit card", "type": "creditCard", "value": 2500.0, "originalPrincipal": 2500.0,
             "currentBalance": 2500.0, "interestRate": 0.21, "isFixedRate": false, "monthlyPayment": 300.0}]
})json";

// Born long ago, so that the example plans' milestones end their runs within a few years.
constexpr std::string_view householdText = R"({
  "users": [{"id": "alex", "birthYear": 1935, "birthMonth": 4}, {"id": "sam", "birthYear": 1936, "birthMonth": 11}],
  "stateCode": "CA"
})";

const CurrentFinancialState& fixedState() {
  static const CurrentFinancialState state =
      CurrentFinancialState::fromJson(Json::parse(stateText), DateTime::utc(2026, 1, 1));
  return state;
}

const UserAccountContext& fixedHousehold() {
  static const UserAccountContext household = UserAccountContext::fromJson(Json::parse(householdText));
  return household;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto document = kestrova::fuzz::parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document || !document->is_object()) return 0;
  const FinancialPlan plan = FinancialPlan::decode(*document).plan;
  try {
    const DateTime end = resolvePlanRuntimeEndDate(plan, &fixedHousehold());
    if (end.year() - plan.startDate.year() > longestRunYears) return 0;
    FinanceEngineApi::runPlan(plan, fixedState(), KESTROVA_RULE_PACKS, fixedHousehold()).toJson().dump();
  } catch (const KestrovaError&) {
  }
  return 0;
}
