#pragma once

#include <memory>
#include <optional>

#include "engine/base/json.h"
#include "engine/plan/financial_assumption.h"
#include "engine/plan/random_annual_growth_rate_generator.h"

namespace kestrova::engine {

// The stored random generator of rate kind K: capital growth compounds (log-normal), and a
// bond interest yield never goes below 0 (its lower bound is raised to 0, and 0 when none is
// given).
template <AssumptionKind K>
class RandomRateGenerator final : public RandomAnnualGrowthRateGenerator {
  static_assert(isAnnualGrowthRateKind(K), "the dividend reinvestment flag has no random generator");

 public:
  RandomRateGenerator(SharedRandomSourcePtr random, double mean, double stdDev,
                      std::optional<double> minAnnualRate = std::nullopt,
                      std::optional<double> maxAnnualRate = std::nullopt);

  // Reads "mean", the deviation ("stdDev", else the square root of "variance") and the
  // optional bounds. Throws ArgumentError("<class name> requires mean and stdDev") when the
  // mean or the deviation is missing, TypeError for a bound that is not a number, then the
  // construction errors. The generator draws from `random`.
  static std::shared_ptr<RandomRateGenerator> fromJson(const Json& params, SharedRandomSourcePtr random);
};

using RandomInflationGenerator = RandomRateGenerator<AssumptionKind::inflation>;
using RandomCapitalGrowthRateGenerator = RandomRateGenerator<AssumptionKind::capitalGrowthRate>;
using RandomDividendYieldGenerator = RandomRateGenerator<AssumptionKind::dividendYield>;
using RandomCashInterestRateGenerator = RandomRateGenerator<AssumptionKind::cashInterestRate>;
using RandomBondYieldGenerator = RandomRateGenerator<AssumptionKind::bondYield>;
using RandomBondInterestYieldGenerator = RandomRateGenerator<AssumptionKind::bondInterestYield>;
using RandomSalaryRaiseRateGenerator = RandomRateGenerator<AssumptionKind::salaryRaiseRate>;

}  // namespace kestrova::engine
