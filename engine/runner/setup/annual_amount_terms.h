#pragma once

#include <cstdint>
#include <optional>

#include "engine/base/date_time.h"
#include "engine/plan/auto_investment.h"
#include "engine/state/flow_entity.h"

namespace kestrova::engine {

class RunAssumptions;
class YearStepProductCache;

// An annual amount and what makes it change from year to year.
struct AnnualAmountTerms {
  double annualAmount = 0;
  std::optional<double> annualGrowthRate;
  std::optional<DateTime> startDate;
  std::optional<DateTime> inflationBaseDate;
  // Follows inflation; the growth rate is then ignored.
  bool isInflationAdjusted = false;

  static AnnualAmountTerms of(const FlowEntity& flow);
  // A fixed-amount automatic investment's amount per occurrence, which never grows at a rate.
  // Inline: a run asks for every occurrence's.
  static AnnualAmountTerms of(const FixedAmountAutoInvestment& rule) {
    return {.annualAmount = rule.amount,
            .startDate = rule.startDate,
            .inflationBaseDate = rule.inflationBaseDate,
            .isInflationAdjusted = rule.inflationAdjusted};
  }
};

// Where annual amounts take their yearly factors from: the assumptions that give inflation, and
// the products carried so far. A run's own, or those a set-up prepares its flows' amounts with.
struct AnnualAmountFactors {
  // No anchor lies before the plan's start.
  const DateTime& planStart;
  RunAssumptions& assumptions;
  YearStepProductCache& inflationScales;
  YearStepProductCache& growthFactors;
};

// The annual amount in force in `stepYear`, as growthAdjustedAnnualAmount gives it for an
// occurrence in that year.
double annualAmountInYear(const AnnualAmountFactors& factors, const AnnualAmountTerms& terms, int64_t stepYear);
// The inflation from the anchor (the base date, else `entityStartDate` when after the plan
// start, else the plan start) to January 1 of `stepYear`; 1 up to the anchor's year.
double inflationScaleThroughYear(const AnnualAmountFactors& factors, const std::optional<DateTime>& entityStartDate,
                                 const std::optional<DateTime>& inflationBaseDate, int64_t stepYear);
// The flow's start when it is after the plan start, else the plan start.
DateTime effectiveRecurringAnchor(const DateTime& planStart, const std::optional<DateTime>& flowStart);
}  // namespace kestrova::engine
