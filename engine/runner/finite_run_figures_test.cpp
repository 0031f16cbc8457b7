#include "engine/runner/finite_run_figures.h"

#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/runner/financial_plan_runner.h"
#include "engine/runner/plan_execution.h"
#include "engine/runner/runner_test_support.h"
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
    OrderedMap<std::string, EntityPtr> entitiesById;
    for (const EntityPtr& entity : c.entities) entitiesById.insertOrAssign(entity->id, entity);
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

// A holding of 1.7e308 growing at 6 % a year passes the largest double, about 1.7977e308, in the
// last month of its first year: 1.7e308 × 1.06^(11/12) is 1.7933e308, × 1.06 it is 1.802e308.
// That month its dividend, 0 % of Infinity, is NaN, and reinvested it makes the holding NaN.
// The run ends at that year's end instead of completing with figures that mean nothing.
TEST(FiniteRunFiguresTest, ARunWhoseHoldingOverflowsEndsNamingTheYear) {
  const DateTime today = DateTime::utc(2030, 1, 1);
  const char* state = R"({"investmentAccounts": [{"id": "roth", "name": "Roth IRA", "type": "rothIRA",
      "balance": 1.7e308, "allocation": {"stock": 1.0}, "defaultFrequency": "monthly"}]})";
  const Json sections{{"assumptions", testing::constantAssumptions(0.0, 0.06, 0.0)}};
  FinancialPlanRunner runner(testing::planOf(2030, 2032, sections), testing::stateOf(state, today), {}, std::nullopt,
                             std::nullopt);
  const auto execution =
      runner.createExecution({.emitSnapshots = true, .emitSummaries = true, .emitFinancialSnapshots = true});
  try {
    execution->processAll();
    ADD_FAILURE() << "the run completed";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Projection figures are too large in 2030: the value of roth_stock_0 is NaN.");
  }
  EXPECT_TRUE(execution->summaries().empty());
}

}  // namespace
}  // namespace kestrova::engine
