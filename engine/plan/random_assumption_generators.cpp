/*
 * Builds the random rate generators for the stored rate kinds, from plain arguments or from JSON
 * parameters. Data runs from fromJson, which reads the parameters, through the constructor, which
 * fixes the kind, the lower bound and compounding from K, to the base class, which checks the
 * values and keeps the drawn rates. The random source is handed along the same path, so generators
 * given the same one share its sequence.
 */
#include "engine/plan/random_assumption_generators.h"

#include <cmath>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// The finite number under `key`; a value that is not one counts as missing.
std::optional<double> numberAt(const Json& params, std::string_view key) {
  const Json* value = jsonread::find(params, key);
  if (value == nullptr || !jsonread::isFiniteNumber(*value)) return std::nullopt;
  return jsonread::toDouble(*value);
}

// "stdDev" when it is a number, else the square root of "variance" when that is one.
std::optional<double> readStdDev(const Json& params) {
  if (const auto stdDev = numberAt(params, "stdDev")) return stdDev;
  if (const auto variance = numberAt(params, "variance")) return std::sqrt(*variance);
  return std::nullopt;
}

// The floor is applied before the base class compares the bounds. A bond interest yield with
// bounds -0.3 and -0.1 is therefore rejected as 0.0 against -0.1.
std::optional<double> lowerBoundFor(AssumptionKind kind, std::optional<double> minAnnualRate) {
  if (kind != AssumptionKind::bondInterestYield) return minAnnualRate;
  return maxKeepNan(minAnnualRate.value_or(0.0), 0.0);
}

}  // namespace

template <AssumptionKind K>
RandomRateGenerator<K>::RandomRateGenerator(SharedRandomSourcePtr random, double mean, double stdDev,
                                            std::optional<double> minAnnualRate, std::optional<double> maxAnnualRate)
    : RandomAnnualGrowthRateGenerator(std::move(random), K, mean, stdDev, lowerBoundFor(K, minAnnualRate),
                                      maxAnnualRate, K == AssumptionKind::capitalGrowthRate) {}

template <AssumptionKind K>
std::shared_ptr<RandomRateGenerator<K>> RandomRateGenerator<K>::fromJson(const Json& params,
                                                                         SharedRandomSourcePtr random) {
  // A mean of the wrong type, such as "0.05", counts as missing and ends in the ArgumentError
  // below, not in a TypeError.
  const auto mean = numberAt(params, "mean");
  const auto stdDev = readStdDev(params);
  if (!mean || !stdDev) throw ArgumentError(generatorClassName("Random", K) + " requires mean and stdDev");
  // Read only after the check above, so a missing mean is reported ahead of a malformed bound.
  const auto minAnnualRate = jsonread::optionalNumber(params, "minAnnualRate");
  const auto maxAnnualRate = jsonread::optionalNumber(params, "maxAnnualRate");
  return std::make_shared<RandomRateGenerator>(std::move(random), *mean, *stdDev, minAnnualRate, maxAnnualRate);
}

// The member definitions are visible only in this source file, so a kind without an instantiation
// here would fail to link when used elsewhere.
template class RandomRateGenerator<AssumptionKind::inflation>;
template class RandomRateGenerator<AssumptionKind::capitalGrowthRate>;
template class RandomRateGenerator<AssumptionKind::dividendYield>;
template class RandomRateGenerator<AssumptionKind::cashInterestRate>;
template class RandomRateGenerator<AssumptionKind::bondYield>;
template class RandomRateGenerator<AssumptionKind::bondInterestYield>;
template class RandomRateGenerator<AssumptionKind::salaryRaiseRate>;

}  // namespace kestrova::engine
