#pragma once

#include <optional>
#include <vector>

#include "engine/base/json.h"
#include "engine/plan/financial_assumption.h"

namespace kestrova::engine {

// The assumption values in force during one projected period. Rates are fractions; a rate of a
// kind the period had no assumption for is absent.
struct ProjectionPeriodMetrics {
  double relativeInflationIndex = 1.0;
  std::optional<double> inflationAnnualRate;
  std::optional<double> capitalGrowthRate;
  std::optional<double> dividendYield;
  std::optional<double> cashInterestRate;
  std::optional<double> bondYield;
  std::optional<double> bondInterestYield;
  std::optional<double> salaryRaiseRate;
  // Always a JSON object: values of further assumption kinds by name, kept as read.
  Json additionalAssumptions = Json::object();

  // A later assumption of a kind replaces an earlier one; the dividend reinvestment flag is
  // not a metric.
  static ProjectionPeriodMetrics fromAssumptions(const std::vector<FinancialAssumption>& assumptions,
                                                 double relativeInflationIndex);

  Json toJson() const;
  // A rate that is present but not a number throws TypeError; anything but an object under
  // "additionalAssumptions" counts as an empty one.
  static ProjectionPeriodMetrics fromJson(const Json& json);
};

}  // namespace kestrova::engine
