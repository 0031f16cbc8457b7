#pragma once

#include <cstdint>
#include <string>

#include "engine/base/json.h"
#include "engine/results/plan_projection_run.h"
#include "engine/state/tax_filing_status.h"

namespace kestrova::engine {

// What a household leaves to heirs after the income tax they would pay on drawing the
// tax-deferred balance out evenly over ten years.
struct LegacyValueEstimate {
  double finalNetWorth = 0;
  // 0.0 when the balance is not above 0.
  double taxDeferredBalance = 0;
  int64_t distributionYears = 10;
  double annualDistribution = 0;
  double annualTaxEstimate = 0;
  double totalTaxEstimate = 0;
  double netOfTaxLegacyValue = 0;
  TaxFilingStatus filingStatus = TaxFilingStatus::single;
  int64_t taxYear = 0;

  // Keys in field order; the filing status as its configuration key.
  Json toJson() const;
};

struct LegacyValueCalculator {
  // The estimate at the end of `run`, taxed with the rule packs of `taxRulePackBaseDirectory`.
  // StateError when the run has no final financial snapshot.
  static LegacyValueEstimate estimate(const PlanProjectionRun& run, const std::string& taxRulePackBaseDirectory);
  // The estimate of the given end-of-run balances; the tax service's errors pass through.
  static LegacyValueEstimate estimateFromBalances(const std::string& taxRulePackBaseDirectory, int64_t taxYear,
                                                  double finalNetWorth, double taxDeferredBalance);
};

}  // namespace kestrova::engine
