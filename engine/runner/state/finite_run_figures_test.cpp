#include "engine/runner/state/finite_run_figures.h"

#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/runner/loop/plan_execution.h"
#include "engine/runner/loop/runner_test_support.h"
#include "engine/runner/setup/financial_plan_runner.h"
#include "engine/runner/state/run_entities_test_support.h"
#include "engine/state/basic_entity.h"

namespace kestrova::engine {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

EntityPtr holding(const std::string& id, double value, double inflationAdjustedValue) {
  return std::make_shared<const BasicEntity>(BasicEntity::stock(id, "Stock", value, Frequency::quarterly)
                                                 .copyWith({.inflationAdjustedValue = inflationAdjustedValue}));
}

TEST(FiniteRunFiguresTest, NamesTheYearAndWhatOverflowed) {
  struct Case {
    std::vector<EntityPtr> entities;
    const char* message;  // null when the figures are fine
  };
  const Case cases[] = {
      {{holding("a", 1e308, 1e308), holding("b", -1e308, -1e308)}, nullptr},
      {{holding("a", 1, 1), holding("b", infinity, 1)},
       "Projection figures are too large in 2031: the value of b is Infinity."},
      {{holding("a", 1, nan)}, "Projection figures are too large in 2031: the inflation-adjusted value of a is NaN."},
      // Each value fits a double, their sum does not.
      {{holding("a", 1e308, 1), holding("b", 1e308, 1)},
       "Projection figures are too large in 2031: the net worth is Infinity."},
      {{holding("a", 1, 1e308), holding("b", 1, 1e308)},
       "Projection figures are too large in 2031: the inflation-adjusted net worth is Infinity."},
  };
  for (const auto& c : cases) {
    RunEntities entitiesById;
    for (const EntityPtr& entity : c.entities) enterById(entitiesById, entity->id, entity);
    if (c.message == nullptr) {
      EXPECT_NO_THROW(requireFiniteRunFigures(entitiesById, 2031));
      continue;
    }
    try {
      requireFiniteRunFigures(entitiesById, 2031);
      ADD_FAILURE() << c.message;
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

// Runs over 2030 to 2032 whose figures leave the range of a double, whose largest value is about
// 1.7977e308. Each ends naming the year instead of completing with Infinity and NaN in its
// records.
TEST(FiniteRunFiguresTest, ARunWhoseFiguresOverflowEndsNamingTheYear) {
  const auto assumptions = [](double dividendYield, double cashRate) {
    Json market = testing::constantAssumptions(0.0, 0.06, cashRate);
    market["dividendYield"]["params"]["value"] = dividendYield;
    return market;
  };
  const auto rothStock = [](const char* id, const char* balance) {
    return std::string(R"({"id": ")") + id + R"(", "name": "Roth IRA", "type": "rothIRA", "balance": )" + balance +
           R"(, "allocation": {"stock": 1.0}, "defaultFrequency": "monthly"})";
  };
  struct Case {
    std::string label;
    std::string state;
    Json assumptions;
    const char* message;
  };
  const Case cases[] = {
      // 1.7e308 at 6 % passes the largest double in the last month of 2030: 1.7e308 × 1.06^(11/12)
      // is 1.7933e308, × 1.06 it is 1.802e308. That month's dividend of 0 % of Infinity is NaN,
      // reinvested.
      {"a holding without dividends", R"({"investmentAccounts": [)" + rothStock("roth", "1.7e308") + "]}",
       assumptions(0.0, 0.0), "Projection figures are too large in 2030: the value of roth_stock_0 is NaN."},
      // The same month, with a 2 % dividend of Infinity reinvested.
      {"a holding reinvesting dividends", R"({"investmentAccounts": [)" + rothStock("roth", "1.7e308") + "]}",
       assumptions(0.02, 0.0), "Projection figures are too large in 2030: the value of roth_stock_0 is Infinity."},
      // Two holdings of 1e308 that do not grow: each fits a double, their sum at the year end does
      // not.
      {"holdings whose sum overflows",
       R"({"investmentAccounts": [)" + rothStock("a", "1e308") + ", " + rothStock("b", "1e308") + "]}",
       testing::constantAssumptions(0.0, 0.0, 0.0),
       "Projection figures are too large in 2030: the net worth is Infinity."},
      // Cash of 1.79e308 at 2 % passes the largest double within 2030 (× 1.02 it is 1.826e308), and
      // so does its interest: the tax on it is no amount of money, and it is not paid out of
      // Infinity leaving summaries of nulls.
      {"a tax payment", R"({"cashAccounts": [{"id": "checking", "name": "Checking", "type": "cash",
                                             "balance": 1.79e308}]})",
       assumptions(0.0, 0.02), "Projection figures are too large in 2030: the tax payment is Infinity."},
  };
  const DateTime today = DateTime::utc(2030, 1, 1);
  for (const auto& c : cases) {
    FinancialPlanRunner runner(testing::planOf(2030, 2032, {{"assumptions", c.assumptions}}),
                               testing::stateOf(c.state, today), {}, std::nullopt, std::nullopt);
    const auto execution =
        runner.createExecution({.emitSnapshots = true, .emitSummaries = true, .emitFinancialSnapshots = true});
    try {
      execution->processAll();
      ADD_FAILURE() << c.label << ": the run completed";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.label;
    }
    EXPECT_TRUE(execution->summaries().empty()) << c.label;
  }
  EXPECT_NO_THROW(requireFinitePayment(1e308, "the expense withdrawal", today));
}

}  // namespace
}  // namespace kestrova::engine
