/*
 * Checks the limits from both sides: a value at the bound is accepted and one past it is refused
 * with the exact message. Small builders make a plan, household or state around the value under
 * test, and the table in the first test runs them through the overloads for plans, households and
 * states and through requireProjectable. The second test pins the exception's base class, which
 * readers of documents depend on.
 */
#include "app/plan/document_limits.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/plan/plan_test_support.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using engine::Json;

// `count` characters of two bytes each: the bound counts characters, not bytes.
std::string nameOf(size_t count) {
  std::string name;
  // "é" is two bytes in UTF-8, so 200 of them are 400 bytes; a byte count would refuse the name at
  // the limit.
  for (size_t i = 0; i < count; ++i) name += "é";
  return name;
}

// From 1 January of the first year to 31 December of the last, so the year difference under test
// is lastYear - firstYear, while the plan lasts almost a year more.
engine::FinancialPlan planOver(int64_t firstYear, int64_t lastYear) {
  return engine::FinancialPlan::empty("p1", "Plan", DateTime::utc(firstYear, 1, 1), DateTime::utc(lastYear, 12, 31));
}

// u1 keeps an allowed age of 95, so a refusal that names u2 shows that members after the first are
// checked as well.
engine::FinancialPlan planWithLongevity(int64_t age) {
  engine::FinancialPlan plan = planOver(2026, 2060);
  plan.milestones.users = {{.userId = "u1", .longevityAge = 95}, {.userId = "u2", .longevityAge = age}};
  return plan;
}

// An empty argument leaves that value unset, which lets a case break the year or the month alone.
engine::FinancialPlan planWithRetirement(std::optional<int64_t> year, std::optional<int64_t> month) {
  engine::FinancialPlan plan = planOver(2026, 2060);
  plan.milestones.users = {{.userId = "u1", .retirementYear = year, .retirementMonth = month}};
  return plan;
}

// The two rates reach separate checks: marketGrowth becomes the stock growth rate of the plan's
// assumptions, incomeGrowth stays on income i1. Market rates are checked first, so an income case
// needs a valid market rate to get as far as its own message.
engine::FinancialPlan planGrowing(double marketGrowth, double incomeGrowth) {
  engine::FinancialPlan plan = planOver(2026, 2060);
  plan.assumptionGenerators = {std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(marketGrowth)};
  plan.incomes = {std::make_shared<const engine::Income>(engine::IncomeParams{
      .flow = {.id = "i1", .name = "Pay", .annualAmount = 1000, .annualGrowthRate = incomeGrowth}})};
  return plan;
}

// `incomes` incomes and `expenses` expenses, a dollar a year each.
engine::FinancialPlan planWithItems(size_t incomes, size_t expenses) {
  engine::FinancialPlan plan = planOver(2026, 2060);
  // Ids run up from i0 here and from e0 below, so no two items share one.
  for (size_t i = 0; i < incomes; ++i) {
    const std::string id = "i" + std::to_string(i);
    plan.incomes.push_back(std::make_shared<const engine::Income>(
        engine::IncomeParams{.flow = {.id = id, .name = id, .annualAmount = 1}}));
  }
  for (size_t i = 0; i < expenses; ++i) {
    const std::string id = "e" + std::to_string(i);
    plan.expenses.push_back(std::make_shared<const engine::Expense>(
        engine::ExpenseParams{.flow = {.id = id, .name = id, .annualAmount = 1}}));
  }
  return plan;
}

// u1 is valid, so the message must name u2; `name` is optional because a member may have none.
engine::UserAccountContext householdOf(std::optional<std::string> name, int64_t birthYear) {
  return {
      .users = {{.id = "u1", .name = "Sam", .birthYear = 1970}, {.id = "u2", .name = name, .birthYear = birthYear}}};
}

// `key` must be one of the four lists written here; the first entry of that list gets the name.
// The other lists keep their short names, so just the chosen one can fail.
engine::CurrentFinancialState stateWithNames(const std::string& key, const std::string& name) {
  Json document = Json::parse(R"({
    "cashAccounts": [{"id": "c1", "name": "Checking", "type": "cash", "balance": 10.0}],
    "investmentAccounts": [{"id": "i1", "name": "Brokerage", "type": "taxableInvestment", "balance": 10.0,
                            "allocation": {"stock": 0.6, "bond": 0.4}}],
    "assets": [{"id": "a1", "name": "Home", "type": "house", "value": 10.0}],
    "debts": [{"id": "d1", "name": "Card", "type": "creditCard", "value": 10.0}]})");
  document[key][0]["name"] = name;
  return engine::CurrentFinancialState::fromJson(document, DateTime::utc(2026, 1, 1));
}

// One table holds accepted and refused values, so a bound and its neighbour sit side by side: 400
// + 600 items pass and 400 + 601 fail.
TEST(DocumentLimitsTest, AtEachLimitAcceptedAndOnePastRefused) {
  struct Case {
    std::string name;
    // Deferred, so that building the value and checking it both run inside the loop's try block.
    std::function<void()> check;
    // Empty when accepted.
    std::string message;
  };
  // Some cases depend on which check comes first. 2026 to 150 breaks both the year range and the
  // order of the dates, and reports the range. 2200 to 2321 spans 121 years, within the 150
  // allowed, so only the year range can refuse it. A longevity of 8000 gets the same message as
  // 121, and 0 is the lowest that passes.
  const std::vector<Case> cases = {
      {"plan name of 200", [] { requireWithinLimits(planOver(2026, 2060).copyWith({.name = nameOf(200)})); }, ""},
      {"plan name of 201", [] { requireWithinLimits(planOver(2026, 2060).copyWith({.name = nameOf(201)})); },
       "Plan \"p1\" has a name longer than 200 characters."},
      {"plan over 150 years", [] { requireWithinLimits(planOver(2026, 2176)); }, ""},
      {"plan over 151 years", [] { requireWithinLimits(planOver(2026, 2177)); },
       "Plan \"p1\" ends more than 150 years after it starts."},
      {"1,000 items", [] { requireWithinLimits(planWithItems(400, 600)); }, ""},
      {"1,001 items", [] { requireWithinLimits(planWithItems(400, 601)); },
       "Plan \"p1\" has more than 1000 incomes and expenses."},
      {"1,001 expenses", [] { requireWithinLimits(planWithItems(0, 1001)); },
       "Plan \"p1\" has more than 1000 incomes and expenses."},
      {"5,000 items projected", [] { requireProjectable(planWithItems(2000, 3000)); }, ""},
      {"5,001 items projected", [] { requireProjectable(planWithItems(2000, 3001)); },
       "Plan \"p1\" has more than 5000 incomes and expenses to project."},
      {"longevity 120", [] { requireWithinLimits(planWithLongevity(120)); }, ""},
      {"longevity 121", [] { requireWithinLimits(planWithLongevity(121)); },
       "Plan \"p1\" gives member \"u2\" a longevity age above 120."},
      {"longevity 8000", [] { requireWithinLimits(planWithLongevity(8000)); },
       "Plan \"p1\" gives member \"u2\" a longevity age above 120."},
      {"longevity 0", [] { requireWithinLimits(planWithLongevity(0)); }, ""},
      {"longevity -5", [] { requireWithinLimits(planWithLongevity(-5)); },
       "Plan \"p1\" gives member \"u2\" a negative longevity age."},
      {"plan from 1900 to 2020", [] { requireWithinLimits(planOver(1900, 2020)); }, ""},
      {"plan ending in 150", [] { requireWithinLimits(planOver(2026, 150)); },
       "Plan \"p1\" starts or ends outside 1900 to 2320."},
      {"plan ending in 2321", [] { requireWithinLimits(planOver(2200, 2321)); },
       "Plan \"p1\" starts or ends outside 1900 to 2320."},
      {"plan ending before it starts", [] { requireWithinLimits(planOver(2060, 2026)); },
       "Plan \"p1\" does not end after it starts."},
      {"retirement in December 2320", [] { requireWithinLimits(planWithRetirement(2320, 12)); }, ""},
      {"retirement in January 1900", [] { requireWithinLimits(planWithRetirement(1900, 1)); }, ""},
      {"retirement month 13", [] { requireWithinLimits(planWithRetirement(2050, 13)); },
       "Plan \"p1\" gives member \"u1\" a retirement month outside 1 to 12."},
      {"retirement month 0", [] { requireWithinLimits(planWithRetirement(2050, 0)); },
       "Plan \"p1\" gives member \"u1\" a retirement month outside 1 to 12."},
      {"retirement year 99999", [] { requireWithinLimits(planWithRetirement(99999, std::nullopt)); },
       "Plan \"p1\" gives member \"u1\" a retirement year outside 1900 to 2320."},
      {"growth of 100%", [] { requireWithinLimits(planGrowing(1.0, 1.0)); }, ""},
      {"growth of -99%", [] { requireWithinLimits(planGrowing(-0.99, -0.99)); }, ""},
      {"market growth of 500%", [] { requireWithinLimits(planGrowing(5.0, 0.03)); },
       "Plan \"p1\" has a stock growth rate that is -100% or less or above 100%."},
      {"market growth of -100%", [] { requireWithinLimits(planGrowing(-1.0, 0.03)); },
       "Plan \"p1\" has a stock growth rate that is -100% or less or above 100%."},
      {"income growth of 1e300", [] { requireWithinLimits(planGrowing(0.07, 1e300)); },
       "Plan \"p1\" gives income \"i1\" a growth rate that is -100% or less or above 100%."},
      {"member name of 200", [] { requireWithinLimits(householdOf(nameOf(200), 1980)); }, ""},
      {"member without a name", [] { requireWithinLimits(householdOf(std::nullopt, 1980)); }, ""},
      {"member name of 201", [] { requireWithinLimits(householdOf(nameOf(201), 1980)); },
       "Household member \"u2\" has a name longer than 200 characters."},
      {"born 1900", [] { requireWithinLimits(householdOf("Al", 1900)); }, ""},
      {"born 1899", [] { requireWithinLimits(householdOf("Al", 1899)); },
       "Household member \"u2\" has a birth year outside 1900 to 2200."},
      {"born 2200", [] { requireWithinLimits(householdOf("Al", 2200)); }, ""},
      {"born 2201", [] { requireWithinLimits(householdOf("Al", 2201)); },
       "Household member \"u2\" has a birth year outside 1900 to 2200."},
      {"cash account name of 200", [] { requireWithinLimits(stateWithNames("cashAccounts", nameOf(200))); }, ""},
      {"cash account name of 201", [] { requireWithinLimits(stateWithNames("cashAccounts", nameOf(201))); },
       "Account \"c1\" has a name longer than 200 characters."},
      {"investment account name of 201", [] { requireWithinLimits(stateWithNames("investmentAccounts", nameOf(201))); },
       "Account \"i1\" has a name longer than 200 characters."},
      {"asset name of 201", [] { requireWithinLimits(stateWithNames("assets", nameOf(201))); },
       "Asset \"a1\" has a name longer than 200 characters."},
      {"debt name of 201", [] { requireWithinLimits(stateWithNames("debts", nameOf(201))); },
       "Debt \"d1\" has a name longer than 200 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stays empty when nothing is thrown, which matches the empty message of an accepted case; a
    // case that expects a refusal then fails.
    std::string message;
    // Only DocumentLimitExceeded is caught: another exception escapes and fails the test instead
    // of passing for a refusal.
    try {
      c.check();
    } catch (const DocumentLimitExceeded& exceeded) {
      message = exceeded.what();
    }
    // A mismatch is recorded and the loop goes on to the next case.
    EXPECT_EQ(message, c.message);
  }
}

// Code that catches engine::FormatError has to receive this refusal too. The calls go straight to
// requireNameWithinLimit with one-byte characters, where 200 bytes are 200 characters.
TEST(DocumentLimitsTest, ExceedingALimitIsAFormatError) {
  EXPECT_THROW(requireNameWithinLimit(std::string(201, 'x'), "Financial entity \"e1\""), engine::FormatError);
  EXPECT_NO_THROW(requireNameWithinLimit(std::string(200, 'x'), "Financial entity \"e1\""));
}

}  // namespace
}  // namespace kestrova::app
