#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"
#include "engine/runner/setup/annual_amount_terms.h"
#include "engine/state/expense.h"
#include "engine/state/flow_entity.h"
#include "engine/state/income.h"

namespace kestrova::engine {

class FinancialPlanRunner;
class RunContext;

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
// `amount` scaled by inflation from the anchor (the base date, else `entityStartDate` when after
// the plan start, else the plan start) to January 1 of `instant`'s year; unchanged when not
// `inflationAdjusted`.
double inflationAdjustedAnnualAmount(RunContext& run, const DateTime& instant, bool inflationAdjusted, double amount,
                                     const std::optional<DateTime>& entityStartDate,
                                     const std::optional<DateTime>& inflationBaseDate);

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
