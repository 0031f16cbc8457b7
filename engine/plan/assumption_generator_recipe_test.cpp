#include "engine/plan/assumption_generator_recipe.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/plan/assumption_marshaller.h"
#include "engine/plan/constant_assumption_generators.h"

namespace kestrova::engine {
namespace {

const DateTime recipeStart = DateTime::utc(2026, 3, 1);

std::vector<AssumptionGeneratorRecipe> recipesOf(const char* document) {
  return readAssumptionRecipes(buildDefaultAssumptionMarshaller(recipeStart, std::make_shared<SharedRandomSource>()),
                               Json::parse(document));
}

// Twelve years of values, as a run asks for them.
std::string valuesOf(FinancialAssumptionGenerator& generator) {
  std::string values;
  for (int64_t year = 2026; year < 2038; ++year) {
    values += generator.generate(DateTime::utc(year, 7, 1), TimeSpan::year()).toJson().dump();
  }
  return values;
}

// A generator made from its recipe gives what the generator read from the document gives, draw for
// draw from an equally seeded source, and is stored alike.
TEST(AssumptionGeneratorRecipeTest, MakesWhatTheDocumentReadsForEveryKindAndForm) {
  const char* documents[] = {
      R"({"inflation": 0.031})",
      R"({"inflation": {"type": "random", "params": {"mean": 0.025, "stdDev": 0.01}}})",
      R"({"capitalGrowthRate": 0.07})",
      R"({"capitalGrowthRate": {"type": "random", "params": {"mean": 0.06, "stdDev": 0.16, "maxAnnualRate": 0.3}}})",
      R"({"dividendYield": {"type": "constant", "params": {"annualRate": 0.02}}})",
      R"({"dividendYield": {"type": "random", "params": {"mean": 0.02, "variance": 0.0001}}})",
      R"({"cashInterestRate": 0.015})",
      R"({"cashInterestRate": {"type": "random", "params": {"mean": 0.01, "stdDev": 0.02, "minAnnualRate": 0.0}}})",
      R"({"bondYield": 0.04})",
      R"({"bondYield": {"type": "random", "params": {"mean": 0.04, "stdDev": 0.03}}})",
      R"({"bondInterestYield": 0.03})",
      // The lower bound the kind raises to 0 stays 0.
      R"({"bondInterestYield": {"type": "random", "params": {"mean": 0.01, "stdDev": 0.05, "minAnnualRate": -0.2}}})",
      R"({"salaryRaiseRate": {"type": "random", "params": {"mean": 0.03, "stdDev": 0.02}}})",
      R"({"dividendReinvest": false})",
      R"({"dividendReinvest": {"type": "constant", "params": {"isReinvested": true}}})",
  };
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    const auto readSource = std::make_shared<SharedRandomSource>();
    const auto madeSource = std::make_shared<SharedRandomSource>();
    const auto read = buildDefaultAssumptionMarshaller(recipeStart, readSource).parseAssumptions(Json::parse(document));
    const auto recipes = recipesOf(document);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(recipes.size(), 1u);
    const auto made = recipes[0].make(madeSource);
    EXPECT_EQ(made->assumptionType(), read[0]->assumptionType());
    EXPECT_EQ(recipes[0].isRandom(),
              dynamic_cast<const JsonAssumptionGenerator&>(*read[0]).generatorType() == "random");
    EXPECT_EQ(dynamic_cast<const JsonAssumptionGenerator&>(*made).toJson(),
              dynamic_cast<const JsonAssumptionGenerator&>(*read[0]).toJson());
    readSource->setSeed(17);
    madeSource->setSeed(17);
    EXPECT_EQ(valuesOf(*made), valuesOf(*read[0]));
  }
}

// Each run gets a generator of its own: what one run drew is not what the next one reads.
TEST(AssumptionGeneratorRecipeTest, EveryMadeGeneratorDrawsAfresh) {
  const auto recipes =
      recipesOf(R"({"capitalGrowthRate": {"type": "random", "params": {"mean": 0.06, "stdDev": 0.16}}})");
  ASSERT_EQ(recipes.size(), 1u);
  const auto random = std::make_shared<SharedRandomSource>();
  random->setSeed(5);
  const auto first = recipes[0].make(random);
  const std::string firstValues = valuesOf(*first);
  random->setSeed(6);
  const auto second = recipes[0].make(random);
  EXPECT_NE(valuesOf(*second), firstValues);
  random->setSeed(5);
  EXPECT_EQ(valuesOf(*recipes[0].make(random)), firstValues);
}

// The inflation index of a fixed rate counts from the date the document was read against.
TEST(AssumptionGeneratorRecipeTest, KeepsTheBaseDateOfAFixedInflation) {
  const auto recipes = recipesOf(R"({"inflation": 0.1})");
  ASSERT_EQ(recipes.size(), 1u);
  const auto made = recipes[0].make(std::make_shared<SharedRandomSource>());
  EXPECT_EQ(dynamic_cast<const ConstantInflationGenerator&>(*made).baseDate(), recipeStart);
}

}  // namespace
}  // namespace kestrova::engine
