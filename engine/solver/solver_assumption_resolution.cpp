/*
 * Turns the assumptions of a plan and of a simulator's params into constants a candidate
 * simulation can hold, and into the rates and deviations a solver answer reports. Random
 * generators are recognised by their stored JSON form, reduced to their mean and rebuilt as
 * constant generators of the same kind. The historical variant starts from the deterministic one
 * and drops the kinds that market history supplies. The reporting path layers plan, factory params
 * and overrides in that order, so the order of its calls decides which value wins. Nothing is kept
 * between calls.
 */
#include "engine/solver/solver_assumption_resolution.h"

#include <algorithm>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/plan/constant_assumption_generators.h"

namespace kestrova::engine {

namespace {

// Null for a generator that has no stored JSON form. The result points at the argument itself, so
// it must not outlive the generator.
const JsonAssumptionGenerator* storedForm(const FinancialAssumptionGenerator& generator) {
  return dynamic_cast<const JsonAssumptionGenerator*>(&generator);
}

// The type name is compared without regard to case, so "Random" counts too; a generator without a
// stored form never does.
bool isStoredRandom(const FinancialAssumptionGenerator& generator) {
  const auto* stored = storedForm(generator);
  if (!stored) return false;
  std::string type(stored->generatorType());
  // The unsigned char parameter matters: passing a negative char to tolower is undefined.
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  return type == "random";
}

// Null both for a missing key and for a value that is not a number, so callers need one check. The
// pointer refers into `object`.
const Json* numberIn(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  return value && value->is_number() ? value : nullptr;
}

// Stores each generator's rate and deviation under its key; a generator without a deviation
// clears the one an earlier source gave.
void absorbGenerators(const std::vector<AssumptionGeneratorPtr>& generators, ResolvedSolverAssumptions& resolved) {
  for (const auto& generator : generators) {
    const auto key = planAssumptionKey(generator->assumptionType());
    if (!key) continue;
    const std::string name(*key);
    // A generator without a readable rate leaves the rate of an earlier source in place.
    if (const auto rate = storedGeneratorRate(*generator)) resolved.rates.insertOrAssign(name, *rate);
    const Json* deviation = nullptr;
    if (const auto* stored = storedForm(*generator)) {
      const Json json = stored->toJson();
      if (const Json* params = jsonread::find(json, "params"); params && params->is_object()) {
        deviation = numberIn(*params, "stdDev");
        if (deviation) resolved.standardDeviations.insertOrAssign(name, jsonread::toDouble(*deviation));
      }
    }
    if (!deviation) resolved.standardDeviations.erase(name);
  }
}

// Accepts two shapes per key: a bare number, or an object with "params". Entries of another shape
// are passed over.
void absorbFactoryAssumptions(const Json& simulatorParams, ResolvedSolverAssumptions& resolved) {
  const Json* assumptions = jsonread::find(simulatorParams, "assumptions");
  if (!assumptions || !assumptions->is_object()) return;
  for (const auto& [key, value] : assumptions->items()) {
    if (value.is_number()) {
      resolved.rates.insertOrAssign(key, jsonread::toDouble(value));
      // A bare number is a constant, so a deviation taken from the plan would no longer describe
      // it.
      resolved.standardDeviations.erase(key);
      continue;
    }
    const Json* params = jsonread::find(value, "params");
    if (!params || !params->is_object()) continue;
    // The first key that holds a number wins: params with a "mean" of 0.06 and a "value" of 0.05
    // give 0.06.
    for (const char* rateKey : {"mean", "value", "annualRate"}) {
      if (const Json* rate = numberIn(*params, rateKey)) {
        resolved.rates.insertOrAssign(key, jsonread::toDouble(*rate));
        break;
      }
    }
    if (const Json* deviation = numberIn(*params, "stdDev")) {
      resolved.standardDeviations.insertOrAssign(key, jsonread::toDouble(*deviation));
    }
  }
}

}  // namespace

std::optional<double> storedGeneratorRate(const FinancialAssumptionGenerator& generator) {
  const auto* stored = storedForm(generator);
  if (!stored) return std::nullopt;
  // The local document keeps the pointers below valid; the rate is copied out as a double before
  // it goes away.
  const Json json = stored->toJson();
  const Json* params = jsonread::find(json, "params");
  if (!params || !params->is_object()) return std::nullopt;
  const Json* rate = jsonread::find(*params, "value");
  // "mean" is tried only when "value" is absent: a text "value" beside a "mean" of 0.06 yields no
  // rate.
  if (!rate) rate = jsonread::find(*params, "mean");
  if (!rate || !rate->is_number()) return std::nullopt;
  return jsonread::toDouble(*rate);
}

AssumptionGeneratorPtr constantGeneratorFor(AssumptionKind kind, const DateTime& date, double rate) {
  switch (kind) {
    case AssumptionKind::capitalGrowthRate: return std::make_shared<ConstantCapitalGrowthRateGenerator>(rate);
    case AssumptionKind::dividendYield: return std::make_shared<ConstantDividendYieldGenerator>(rate);
    case AssumptionKind::bondYield: return std::make_shared<ConstantBondYieldGenerator>(rate);
    case AssumptionKind::bondInterestYield: return std::make_shared<ConstantBondInterestYieldGenerator>(rate);
    case AssumptionKind::cashInterestRate: return std::make_shared<ConstantCashInterestRateGenerator>(rate);
    case AssumptionKind::salaryRaiseRate: return std::make_shared<ConstantSalaryRaiseRateGenerator>(rate);
    // Inflation is the one kind that needs the date as its base; the others ignore it.
    case AssumptionKind::inflation: return std::make_shared<ConstantInflationGenerator>(rate, date);
    case AssumptionKind::dividendReinvestFlag: return nullptr;
  }
  // Reached only by a value outside the listed kinds. With no default case, compilers can warn
  // when a new kind is not handled.
  return nullptr;
}

// Constant generators are left out because the plan already applies them. With growth random
// around 0.06, cash random around 0.02 and inflation constant at 0.03, the result holds growth and
// cash only. A random generator without a rate is skipped here, whereas the factory variant
// throws.
std::vector<AssumptionGeneratorPtr> deterministicAssumptionOverrides(const FinancialPlan& plan) {
  std::vector<AssumptionGeneratorPtr> overrides;
  for (const auto& generator : plan.assumptionGenerators) {
    if (!isStoredRandom(*generator)) continue;
    const auto rate = storedGeneratorRate(*generator);
    if (!rate) continue;
    if (auto constant = constantGeneratorFor(generator->assumptionType(), plan.startDate, *rate)) {
      overrides.push_back(std::move(constant));
    }
  }
  return overrides;
}

std::vector<AssumptionGeneratorPtr> deterministicFactoryAssumptionOverrides(const Json& simulatorParams,
                                                                            const DateTime& startDate) {
  const Json* assumptions = jsonread::find(simulatorParams, "assumptions");
  if (!assumptions || !assumptions->is_object()) return {};
  std::vector<AssumptionGeneratorPtr> overrides;
  // Only the generators' means are read: nothing draws from their source.
  const AssumptionMarshaller marshaller =
      buildDefaultAssumptionMarshaller(startDate, std::make_shared<SharedRandomSource>());
  for (auto& generator : marshaller.parseAssumptions(*assumptions)) {
    // Generators that are not random are kept, unlike in the plan variant: they come from the
    // params, so the plan would not supply them.
    if (!isStoredRandom(*generator)) {
      overrides.push_back(std::move(generator));
      continue;
    }
    const auto rate = storedGeneratorRate(*generator);
    // Null when no mean is stored or when the kind has no constant form; both cases end in the
    // same error.
    auto constant = rate ? constantGeneratorFor(generator->assumptionType(), startDate, *rate) : nullptr;
    if (!constant) {
      throw ArgumentError("The deterministic solver pre-solve cannot resolve the mean for " +
                          std::string(assumptionTypeName(generator->assumptionType())) + ".");
    }
    overrides.push_back(std::move(constant));
  }
  return overrides;
}

std::set<AssumptionKind> historicallySourcedAssumptions(const Json& simulatorParams) {
  std::set<AssumptionKind> kinds;
  // A missing flag counts as true, so empty params still take inflation and growth from history.
  if (jsonread::optionalBool(simulatorParams, "includeInflation").value_or(true))
    kinds.insert(AssumptionKind::inflation);
  // One flag governs both kinds: growth and dividends come from history together or not at all.
  if (jsonread::optionalBool(simulatorParams, "includeCapitalGrowth").value_or(true)) {
    kinds.insert(AssumptionKind::capitalGrowthRate);
    kinds.insert(AssumptionKind::dividendYield);
  }
  const Json* includeBondYield = jsonread::find(simulatorParams, "includeBondYield");
  const Json* bondCombos = jsonread::find(simulatorParams, "bondInvestmentCombos");
  // An explicit flag decides, even a false one beside bond combos. Without a boolean flag, the
  // presence of a combos array decides, and an empty array is enough.
  const bool bondsFromHistory = includeBondYield && includeBondYield->is_boolean()
                                    ? includeBondYield->get<bool>()
                                    : bondCombos && bondCombos->is_array();
  if (bondsFromHistory) kinds.insert(AssumptionKind::bondYield);
  return kinds;
}

std::vector<AssumptionGeneratorPtr> historicalAssumptionOverrides(const FinancialPlan& plan,
                                                                  const Json& simulatorParams) {
  const auto fromHistory = historicallySourcedAssumptions(simulatorParams);
  std::vector<AssumptionGeneratorPtr> overrides;
  for (auto& generator : deterministicAssumptionOverrides(plan)) {
    // Pinning a kind that history supplies would override the resampled values. With growth from
    // history, a plan with random growth and cash keeps only the cash constant.
    if (!fromHistory.contains(generator->assumptionType())) overrides.push_back(std::move(generator));
  }
  return overrides;
}

Json assumptionOverridesToJson(const std::vector<AssumptionGeneratorPtr>& generators) {
  Json overrides = Json::object();
  for (const auto& generator : generators) {
    const auto key = planAssumptionKey(generator->assumptionType());
    const auto* stored = storedForm(*generator);
    // Generators without a plan key or a stored form are left out, so the result can be an empty
    // object but is never null.
    if (key && stored) overrides[std::string(*key)] = stored->toJson();
  }
  return overrides;
}

double resolveMinSuccessRate(const std::vector<SolverConstraint>& constraints) {
  // Left empty until a constraint is seen, so a lone threshold of 0.5 stays 0.5 and is not lifted
  // to the default.
  std::optional<double> highest;
  for (const auto& constraint : constraints) {
    const double asked =
        std::holds_alternative<MinSuccessRate>(constraint) ? std::get<MinSuccessRate>(constraint).threshold : 1.0;
    // The strictest demand wins: a threshold of 0.9 beside a never-depletes constraint gives 1.0.
    highest = highest ? std::max(*highest, asked) : asked;
  }
  return highest.value_or(0.9);
}

ResolvedSolverAssumptions resolveSolverAssumptions(const std::vector<SolverConstraint>& constraints,
                                                   const FinancialPlan& plan,
                                                   const std::vector<AssumptionGeneratorPtr>& overrides,
                                                   const Json& simulatorParams) {
  ResolvedSolverAssumptions resolved;
  // These three calls must keep their order, since each overwrites the one before. A plan mean of
  // 0.06 with deviation 0.15, then a factory number of 0.05, leaves 0.05 and no deviation; a
  // constant override of 0.09 then makes it 0.09.
  absorbGenerators(plan.assumptionGenerators, resolved);
  absorbFactoryAssumptions(simulatorParams, resolved);
  absorbGenerators(overrides, resolved);
  resolved.minSuccessRate = resolveMinSuccessRate(constraints);
  resolved.simulatorParams = simulatorParams;
  return resolved;
}

}  // namespace kestrova::engine
