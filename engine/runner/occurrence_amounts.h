#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"
#include "engine/plan/auto_investment.h"
#include "engine/state/expense.h"
#include "engine/state/flow_entity.h"
#include "engine/state/income.h"

namespace kestrova::engine {

class FinancialPlanRunner;
class RunContext;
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

// In interval precision, a flow scheduled at a coarser frequency than its own is paid as the
// sum of its occurrences in each bucket.
bool shouldAggregateRecurring(const FinancialPlanRunner& setup, Frequency flowFrequency, Frequency scheduledFrequency);

// A flow's amount for the occurrence at `time`, with its inflation, growth and proration. The
// expense forms take the event's scheduled frequency but do not need it.
double amountForExpenseOccurrence(RunContext& run, const Expense& expense, const DateTime& time,
                                  Frequency scheduledFrequency);
double amountForIncomeOccurrence(RunContext& run, const Income& income, const DateTime& time);
// A flow's amount over its occurrences after `windowStart` up to the day of `bucketEnd`, with
// its inflation, growth and proration.
double aggregatedExpenseAmount(RunContext& run, const Expense& expense, const DateTime& windowStart,
                               const DateTime& bucketEnd, Frequency scheduledFrequency);
double aggregatedIncomeAmount(RunContext& run, const Income& income, const DateTime& windowStart,
                              const DateTime& bucketEnd);

// The annual amount in force at `occurrence`: scaled by inflation or compounded at the growth
// rate from the anchor, stepping up on each January 1.
double growthAdjustedAnnualAmount(RunContext& run, const AnnualAmountTerms& terms, const DateTime& occurrence);
// Where annual amounts take their yearly factors from: the assumptions that give inflation, and
// the products carried so far. A run's own, or those a set-up prepares its flows' amounts with.
struct AnnualAmountFactors {
  const FinancialPlanRunner& setup;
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
// `amount` scaled by inflation from the anchor (the base date, else `entityStartDate` when after
// the plan start, else the plan start) to January 1 of `instant`'s year; unchanged when not
// `inflationAdjusted`.
double inflationAdjustedAnnualAmount(RunContext& run, const DateTime& instant, bool inflationAdjusted, double amount,
                                     const std::optional<DateTime>& entityStartDate,
                                     const std::optional<DateTime>& inflationBaseDate);

// The flow's start when it is after the plan start, else the plan start.
DateTime effectiveRecurringAnchor(const FinancialPlanRunner& setup, const std::optional<DateTime>& flowStart);
// The occurrences of a recurrence from `anchor` after `windowStart` up to the end of the day of
// `windowEnd` (and of `flowEnd`), in time order.
std::vector<DateTime> occurrenceTimesInWindow(const DateTime& anchor, const std::optional<DateTime>& flowEnd,
                                              Frequency frequency, int64_t millisecondTag, const DateTime& windowStart,
                                              const DateTime& windowEnd);
// The monthly loan payments from `anchor` that fall in the window.
int64_t occurrenceCountInWindow(const DateTime& anchor, const DateTime& windowStart, const DateTime& windowEnd);
// The same, kept in the run's memo of windows when it has one.
int64_t occurrenceCountInWindow(RunContext& run, const DateTime& anchor, const DateTime& windowStart,
                                const DateTime& windowEnd);
// The share of `amount` for the part of the occurrence's period that lies after both the plan
// start and the flow's start; oneTime and never flows are not prorated.
double applyPartialPeriodProration(const DateTime& planStart, const std::optional<DateTime>& flowStart,
                                   Frequency frequency, const DateTime& occurrence, double amount);

}  // namespace kestrova::engine
