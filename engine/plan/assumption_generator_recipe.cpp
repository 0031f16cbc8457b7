/*
 * Converts between live generators and the recipes that describe them.
 * AssumptionGeneratorRecipe::of tries the concrete generator types in turn and copies out their
 * parameters, and make visits the stored form to build a new generator from it. The switch
 * functions between them turn a run-time AssumptionKind into the template argument or class that
 * the kind needs. readAssumptionRecipes puts of behind the marshaller's parsing.
 */
#include "engine/plan/assumption_generator_recipe.h"

#include <string>
#include <type_traits>
#include <utility>

#include "engine/base/errors.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"

namespace kestrova::engine {
namespace {

using GeneratorPtr = std::shared_ptr<FinancialAssumptionGenerator>;

template <AssumptionKind K>
std::optional<double> constantRateOf(const FinancialAssumptionGenerator& generator) {
  // The cast matches the constant generator of this one kind, so a random generator of the same
  // kind gives nullopt and leaves of to try its other forms.
  if (const auto* constant = dynamic_cast<const ConstantRateGenerator<K>*>(&generator)) return constant->rate();
  return std::nullopt;
}

// A template argument must be known at compile time, so each kind is spelled out. With no default
// label, a compiler that warns about switches can point out a kind added later.
std::optional<double> constantRateOf(const FinancialAssumptionGenerator& generator) {
  switch (generator.assumptionType()) {
    case AssumptionKind::capitalGrowthRate: return constantRateOf<AssumptionKind::capitalGrowthRate>(generator);
    case AssumptionKind::dividendYield: return constantRateOf<AssumptionKind::dividendYield>(generator);
    case AssumptionKind::cashInterestRate: return constantRateOf<AssumptionKind::cashInterestRate>(generator);
    case AssumptionKind::bondYield: return constantRateOf<AssumptionKind::bondYield>(generator);
    case AssumptionKind::bondInterestYield: return constantRateOf<AssumptionKind::bondInterestYield>(generator);
    case AssumptionKind::salaryRaiseRate: return constantRateOf<AssumptionKind::salaryRaiseRate>(generator);
    // These two have recipe forms of their own, which of looks for after this returns empty.
    case AssumptionKind::inflation:
    case AssumptionKind::dividendReinvestFlag: return std::nullopt;
  }
  return std::nullopt;
}

// Recipes from of never pair ConstantRate with inflation or the reinvest flag, but the public
// constructor accepts such a pair, and it ends in the throw below.
GeneratorPtr constantRateGenerator(AssumptionKind kind, const AssumptionGeneratorRecipe::ConstantRate& recipe) {
  switch (kind) {
    case AssumptionKind::capitalGrowthRate: return std::make_shared<ConstantCapitalGrowthRateGenerator>(recipe.rate);
    case AssumptionKind::dividendYield: return std::make_shared<ConstantDividendYieldGenerator>(recipe.rate);
    case AssumptionKind::cashInterestRate: return std::make_shared<ConstantCashInterestRateGenerator>(recipe.rate);
    case AssumptionKind::bondYield: return std::make_shared<ConstantBondYieldGenerator>(recipe.rate);
    case AssumptionKind::bondInterestYield: return std::make_shared<ConstantBondInterestYieldGenerator>(recipe.rate);
    case AssumptionKind::salaryRaiseRate: return std::make_shared<ConstantSalaryRaiseRateGenerator>(recipe.rate);
    case AssumptionKind::inflation:
    case AssumptionKind::dividendReinvestFlag: break;
  }
  throw ArgumentError("No constant rate generator for " + std::string(assumptionTypeName(kind)));
}

template <AssumptionKind K>
GeneratorPtr randomRateGenerator(const AssumptionGeneratorRecipe::RandomRate& recipe,
                                 const SharedRandomSourcePtr& random) {
  // Mean and stdDev are both plain doubles, so swapping them would still compile. The source is
  // shared, not copied: generators made from one source draw from the same sequence, and the order
  // of their draws affects what each one gets.
  return std::make_shared<RandomRateGenerator<K>>(random, recipe.mean, recipe.stdDev, recipe.minAnnualRate,
                                                  recipe.maxAnnualRate);
}

// Inflation is allowed here, unlike among the constant rates, because its random form needs no
// base date. Only the reinvest flag has no random form.
GeneratorPtr randomRateGenerator(AssumptionKind kind, const AssumptionGeneratorRecipe::RandomRate& recipe,
                                 const SharedRandomSourcePtr& random) {
  switch (kind) {
    case AssumptionKind::inflation: return randomRateGenerator<AssumptionKind::inflation>(recipe, random);
    case AssumptionKind::capitalGrowthRate:
      return randomRateGenerator<AssumptionKind::capitalGrowthRate>(recipe, random);
    case AssumptionKind::dividendYield: return randomRateGenerator<AssumptionKind::dividendYield>(recipe, random);
    case AssumptionKind::cashInterestRate: return randomRateGenerator<AssumptionKind::cashInterestRate>(recipe, random);
    case AssumptionKind::bondYield: return randomRateGenerator<AssumptionKind::bondYield>(recipe, random);
    case AssumptionKind::bondInterestYield:
      return randomRateGenerator<AssumptionKind::bondInterestYield>(recipe, random);
    case AssumptionKind::salaryRaiseRate: return randomRateGenerator<AssumptionKind::salaryRaiseRate>(recipe, random);
    case AssumptionKind::dividendReinvestFlag: break;
  }
  throw ArgumentError("No random generator for " + std::string(assumptionTypeName(kind)));
}

}  // namespace

AssumptionGeneratorRecipe AssumptionGeneratorRecipe::of(const FinancialAssumptionGenerator& generator) {
  const AssumptionKind kind = generator.assumptionType();
  if (const auto rate = constantRateOf(generator)) return {kind, ConstantRate{.rate = *rate}};
  if (const auto* inflation = dynamic_cast<const ConstantInflationGenerator*>(&generator)) {
    // The base date has to travel with the rate. Without it, a remade generator could not count
    // its index from the same day.
    return {kind, ConstantInflation{.rate = inflation->rate(), .baseDate = inflation->baseDate()}};
  }
  if (const auto* flag = dynamic_cast<const ConstantDividendReinvestFlagGenerator*>(&generator)) {
    return {kind, ConstantFlag{.isReinvested = flag->isReinvested()}};
  }
  // The stored lower bound is the one the kind already raised: raising it again keeps it.
  if (const auto* random = dynamic_cast<const RandomAnnualGrowthRateGenerator*>(&generator)) {
    // One cast serves every random kind, and the kind stored beside the form later tells make
    // which one to build. A bondInterestYield read with a lower bound of -0.2 already holds 0
    // here, so 0 is what the recipe keeps.
    return {kind, RandomRate{.mean = random->mean(),
                             .stdDev = random->stdDev(),
                             .minAnnualRate = random->minAnnualRate(),
                             .maxAnnualRate = random->maxAnnualRate()}};
  }
  // Reached when a generator is none of the known types, for example one from a type registered
  // with the marshaller separately.
  throw ArgumentError("No stored form for the generator of " + std::string(assumptionTypeName(kind)));
}

std::shared_ptr<FinancialAssumptionGenerator> AssumptionGeneratorRecipe::make(
    const SharedRandomSourcePtr& random) const {
  return std::visit(
      [&](const auto& form) -> GeneratorPtr {
        using Form = std::decay_t<decltype(form)>;
        // The branches must be chosen at compile time, since each uses fields that only its own
        // form has.
        if constexpr (std::is_same_v<Form, ConstantRate>) {
          return constantRateGenerator(kind_, form);
        } else if constexpr (std::is_same_v<Form, ConstantInflation>) {
          // This form and the flag name their generator outright, so kind_ is not consulted for
          // them.
          return std::make_shared<ConstantInflationGenerator>(form.rate, form.baseDate);
        } else if constexpr (std::is_same_v<Form, ConstantFlag>) {
          return std::make_shared<ConstantDividendReinvestFlagGenerator>(form.isReinvested);
        } else {
          // Only this branch uses the random source. A new form that gets no branch of its own
          // would land here and fail to compile unless it converts to RandomRate.
          return randomRateGenerator(kind_, form, random);
        }
      },
      form_);
}

std::vector<AssumptionGeneratorRecipe> readAssumptionRecipes(const AssumptionMarshaller& marshaller,
                                                             const Json& assumptions) {
  std::vector<AssumptionGeneratorRecipe> recipes;
  // The parsed generators serve only to be read and are dropped afterwards. One that has no recipe
  // form makes the whole read throw, so no partial list is returned.
  for (const AssumptionGeneratorPtr& generator : marshaller.parseAssumptions(assumptions)) {
    recipes.push_back(AssumptionGeneratorRecipe::of(*generator));
  }
  return recipes;
}

}  // namespace kestrova::engine
