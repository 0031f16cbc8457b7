#pragma once

#include <string>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine::testing {

// Constant market assumptions in the plan document's form; every run needs a cash rate.
inline Json constantAssumptions(double inflation = 0.03, double growth = 0.06, double cashRate = 0.0) {
  const auto constant = [](double value) { return Json{{"type", "constant"}, {"params", {{"value", value}}}}; };
  return Json{{"inflation", constant(inflation)}, {"capitalGrowthRate", constant(growth)},
              {"dividendYield", constant(0.0)},   {"cashInterestRate", constant(cashRate)},
              {"bondYield", constant(0.04)},      {"bondInterestYield", constant(0.03)}};
}

// A plan over the given years, with the document's other sections merged in.
inline FinancialPlan planOf(int64_t firstYear, int64_t lastYear, Json sections = Json::object()) {
  Json document{{"id", "p1"},
                {"name", "Test plan"},
                {"startDate", std::to_string(firstYear) + "-01-01T00:00:00Z"},
                {"endDate", std::to_string(lastYear) + "-12-31T00:00:00Z"},
                {"assumptions", constantAssumptions()}};
  document.update(sections);
  return FinancialPlan::decode(document).plan;
}

inline CurrentFinancialState stateOf(const std::string& json, const DateTime& today) {
  return CurrentFinancialState::fromJson(Json::parse(json), today);
}

// Cash and a taxable brokerage account: a quarter of a million to live from.
inline const char* const investedHousehold = R"({
  "cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 10000.0}],
  "investmentAccounts": [{"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 250000.0,
                          "costBasis": 200000.0, "allocation": {"stock": 0.7, "bond": 0.3}}]})";

inline const char* const checkingOnly =
    R"({"cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash", "balance": 5000.0}]})";

}  // namespace kestrova::engine::testing
