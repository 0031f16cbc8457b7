/*
 * Applies a candidate yearly growth rate to a plan by swapping its capital-growth generators for a
 * single new one. The simulator in the context and the deviation, held by the variable or read
 * from the plan, decide whether that generator is random or constant. The plan in the context is
 * not changed: the mutation carries a new plan and the same generator again as an override.
 */
#include "engine/solver/assumption_rate_variable.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/json_read.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/random_assumption_generators.h"

namespace kestrova::engine {

namespace {

// The "params" of the plan's first stored random capital-growth generator; none when it has none.
std::optional<Json> storedRandomGrowthParams(const FinancialPlan& plan) {
  for (const auto& generator : plan.assumptionGenerators) {
    if (generator->assumptionType() != AssumptionKind::capitalGrowthRate) continue;
    const auto* stored = dynamic_cast<const JsonAssumptionGenerator*>(generator.get());
    if (stored == nullptr || stored->generatorType() != "random") continue;
    const Json document = stored->toJson();
    const Json* params = jsonread::find(document, "params");
    // Copied into the result before `document`, which `params` points into, goes away. A generator
    // without an object here is passed over and the search goes on.
    if (params != nullptr && params->is_object()) return *params;
  }
  return std::nullopt;
}

// Log-normal growth around `rate`, bounded three deviations either side in log terms. The runs
// that draw rebuild it from its document with their own source.
AssumptionGeneratorPtr randomGrowth(double rate, double standardDeviation) {
  // The rate has to be above -1 for the logarithm to be finite. A rate of 0.07 with a deviation of
  // 0.15 gives bounds of 1.07 * exp(-0.45) - 1, about -0.318, and 1.07 * exp(0.45) - 1, about
  // 0.678.
  const double logGrowth = std::log(1 + rate);
  return std::make_shared<RandomCapitalGrowthRateGenerator>(
      std::make_shared<SharedRandomSource>(), rate, standardDeviation, std::exp(logGrowth - 3 * standardDeviation) - 1,
      std::exp(logGrowth + 3 * standardDeviation) - 1);
}

}  // namespace

SolverMutation AssumptionRateVariable::apply(const SolverMutationContext& context, double rate) const {
  const FinancialPlan& plan = *context.plan;
  std::optional<double> standardDeviation;
  if (context.simulator == SolverSimulator::randomAnnualRate) {
    standardDeviation = annualStandardDeviation;
    if (!standardDeviation) {
      if (const auto params = storedRandomGrowthParams(plan)) {
        // Stored params without a "stdDev" count as a deviation of 0.0, which is still a held
        // value: the generator below is then random, not constant.
        standardDeviation = jsonread::optionalNumber(*params, "stdDev").value_or(0.0);
      }
    }
  }
  const AssumptionGeneratorPtr growth = standardDeviation ? randomGrowth(rate, *standardDeviation)
                                                          : std::make_shared<ConstantCapitalGrowthRateGenerator>(rate);

  std::vector<AssumptionGeneratorPtr> generators;
  for (const auto& generator : plan.assumptionGenerators) {
    // Generators for other assumptions keep their order and are shared with the original plan.
    if (generator->assumptionType() != AssumptionKind::capitalGrowthRate) generators.push_back(generator);
  }
  generators.push_back(growth);
  return {.plan = std::make_shared<const FinancialPlan>(plan.copyWith({.assumptionGenerators = std::move(generators)})),
          .assumptionOverrides = std::vector<AssumptionGeneratorPtr>{growth}};
}

Json AssumptionRateVariable::toJson() const {
  Json json{{"type", jsonName(type())}, {"target", jsonName(target)}};
  // The key is left out, not written as null, when no deviation is held.
  if (annualStandardDeviation) json["annualStandardDeviation"] = *annualStandardDeviation;
  json["domain"] = domain.toJson();
  return json;
}

}  // namespace kestrova::engine
