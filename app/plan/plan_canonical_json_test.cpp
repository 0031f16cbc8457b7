/*
 * Checks what the comparison texts of a plan leave out and what they must keep, and that a cached
 * text belongs to one plan object. Signatures are compared by their content; sharing is checked by
 * comparing the returned pointers.
 */
#include "app/plan/plan_canonical_json.h"

#include <gtest/gtest.h>

#include "app/plan/plan_test_support.h"

namespace kestrova::app {
namespace {

using testing::emptyPlan;
using testing::share;

// Everything but the name is fixed, so two of these strategies differ in their name alone.
engine::RothConversionStrategyPtr fillBracket(const std::string& name) {
  return std::make_shared<const engine::FillBracketRothConversion>(
      engine::RothConversionParams{.strategyId = "fill-id", .name = name, .destinationAccountId = "roth"}, 0.22);
}

TEST(PlanCanonicalJsonTest, TheSignatureIgnoresTheViewAndRothNamesButNothingElse) {
  const engine::FinancialPlan plan = emptyPlan().copyWith({.rothConversionStrategies = std::vector{fillBracket("A")}});
  const std::string signature = *financialPlanCalculationSignature(share(plan));
  struct Case {
    const char* name;
    engine::FinancialPlanPatch patch;
    bool sameSignature;
  };
  // The last two cases guard against dropping too much: the plan's own name and its incomes must
  // still change the signature.
  const std::vector<Case> cases{
      {"Roth conversion renamed", {.rothConversionStrategies = std::vector{fillBracket("B")}}, true},
      {"projection view", {.projectionViewSettings = engine::ProjectionViewSettings{}}, true},
      {"plan renamed", {.name = "Other"}, false},
      {"an income added", {.incomes = std::vector{testing::income("salary")}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(*financialPlanCalculationSignature(share(plan.copyWith(c.patch))) == signature, c.sameSignature);
  }
}

TEST(PlanCanonicalJsonTest, OnlyListedRothConversionMapsLoseTheirNames) {
  engine::Json document{{"projectionView", engine::Json::object()},
                        {"rothConversions", {{{"name", "A"}, {"strategy", "fillBracket"}}, "not a map"}},
                        {"name", "Plan"}};
  removeNonCalculationPlanFields(document);
  EXPECT_EQ(document.dump(), R"({"rothConversions":[{"strategy":"fillBracket"},"not a map"],"name":"Plan"})");

  // An object in place of the list is left alone, so its name stays.
  engine::Json notAList{{"rothConversions", {{"name", "A"}}}};
  removeNonCalculationPlanFields(notAList);
  EXPECT_EQ(notAList.dump(), R"({"rothConversions":{"name":"A"}})");
}

TEST(PlanCanonicalJsonTest, TextsFollowTheObjectNotItsAddress) {
  const auto household =
      std::make_shared<const engine::UserAccountContext>(testing::household({testing::member("u1", 1980)}));
  { canonicalPlanJson(share(emptyPlan().copyWith({.name = "First"})), household); }
  // Born 1980, longevity 95: the plan ends with 2075. A plan made after the first was freed may
  // take its address; it must not see the first's text.
  for (int i = 0; i < 100; ++i) {
    // Each pass lets go of its plan at the end, so the next one may get the same address; the
    // different names would make a stale text show.
    const auto plan = share(emptyPlan().copyWith({.name = "Plan " + std::to_string(i)}));
    EXPECT_EQ(*canonicalPlanJson(plan, household),
              plan->copyWith({.endDate = engine::DateTime::utc(2075, 12, 31)}).toJson().dump());
  }
  // Held in a variable so that both calls below get the same object; a fresh plan for each call
  // would have its own text.
  const auto plan = share(emptyPlan());
  EXPECT_EQ(canonicalPlanJson(plan, household), canonicalPlanJson(plan, household));  // the same shared text
  EXPECT_NE(*canonicalPlanJson(plan, household), *canonicalPlanJson(plan, nullptr));  // end date kept without one
}

}  // namespace
}  // namespace kestrova::app
