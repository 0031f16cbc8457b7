#include "engine/runner/run/occurrence_amounts.h"

#include <cmath>
#include <cstddef>

#include "engine/base/civil_days.h"
#include "engine/runner/run/run_context.h"
#include "engine/runner/schedule/occurrence_window_memo.h"
#include "engine/runner/schedule/period_back_off.h"
#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/schedule/recurrence.h"
#include "engine/runner/setup/year_step_products.h"
#include "engine/runner/state/accrual_span.h"

namespace kestrova::engine {

namespace {

constexpr double closeToZero = 1e-9;
// Bounds the walk over a window even for a recurrence that never reaches it.
constexpr int64_t maxCandidatesPerWindow = 5001;

const DateTime& laterOf(const DateTime& a, const DateTime& b) {
  return a.isAfter(b) ? a : b;
}

double perOccurrenceShare(Frequency frequency, double annualAmount) {
  switch (frequency) {
    case Frequency::annual:
    case Frequency::oneTime: return annualAmount;
    case Frequency::semiAnnual: return annualAmount / 2;
    case Frequency::quarterly: return annualAmount / 4;
    case Frequency::monthly: return annualAmount / 12;
    case Frequency::semiMonthly: return annualAmount / 24;
    case Frequency::biWeekly: return annualAmount / 26;
    case Frequency::weekly: return annualAmount / 52;
    case Frequency::daily: return annualAmount / 365;
    case Frequency::never: break;
  }
  return 0;
}

// Days between two occurrences of the day-based frequencies; none for the calendar ones.
std::optional<int64_t> daysPerStep(Frequency frequency) {
  switch (frequency) {
    case Frequency::daily: return 1;
    case Frequency::weekly: return 7;
    case Frequency::biWeekly: return 14;
    case Frequency::semiMonthly: return 15;
    default: return std::nullopt;
  }
}

DateTime fullPeriodStartForEvent(const DateTime& occurrence, Frequency frequency) {
  const auto daysBack = [&](int64_t days) {
    return DateTime::utc(occurrence.year(), occurrence.month(), occurrence.day() - days);
  };
  switch (frequency) {
    case Frequency::daily: return daysBack(0);
    case Frequency::weekly: return daysBack(6);
    case Frequency::biWeekly: return daysBack(13);
    case Frequency::semiMonthly: return daysBack(14);
    default: return backOffByFrequency(occurrence, frequency);
  }
}

// A day-based recurrence far behind the window jumps whole steps to just before it, keeping its
// phase, instead of walking every step from the anchor.
DateTime skipTowards(const DateTime& candidate, int64_t stepDays, const DateTime& windowStart) {
  const int64_t daysBehind = windowStart.difference(candidate).count() / DateTime::microsecondsPerDay;
  const int64_t skippedDays = daysBehind / stepDays * stepDays;
  return DateTime::utc(candidate.year(), candidate.month(), candidate.day() + skippedDays, candidate.hour(),
                       candidate.minute(), candidate.second(), candidate.millisecond());
}

// A calendar period lasts at most a leap year and reaches back at most this far from an instant
// inside it; a midnight read in a start's own zone lies less than a day after the start. In
// microseconds: instants this close to the ends of the range would not make dates.
constexpr int64_t longestCalendarReach = 367 * DateTime::microsecondsPerDay;

bool isCalendarFrequency(Frequency frequency) {
  return frequency == Frequency::monthly || frequency == Frequency::quarterly || frequency == Frequency::semiAnnual ||
         frequency == Frequency::annual;
}

// Whether the occurrence's whole period lies after both starts and the occurrence after the
// period's first midnight, so that the occurrence is paid in full, told without reading a
// calendar: it is a UTC instant past midnight of a calendar period, and both starts lie over a
// period's reach before it.
bool isPaidInFull(const DateTime& planStart, const std::optional<DateTime>& flowStart, Frequency frequency,
                  const DateTime& occurrence) {
  // A UTC instant is a midnight when its count of microseconds is a whole number of days; the
  // remainder's sign plays no part in that.
  if (!occurrence.isUtc() || !isCalendarFrequency(frequency) ||
      occurrence.microsecondsSinceEpoch() % DateTime::microsecondsPerDay == 0) {
    return false;
  }
  const int64_t earliestPeriodStart = occurrence.microsecondsSinceEpoch() - longestCalendarReach;
  const auto startsBefore = [earliestPeriodStart](const DateTime& start) {
    return start.microsecondsSinceEpoch() + DateTime::microsecondsPerDay <= earliestPeriodStart;
  };
  return startsBefore(planStart) && (!flowStart || startsBefore(*flowStart));
}

// The share of `amount` for the part of the occurrence's period after both starts. Out of line:
// most occurrences are paid in full.
[[gnu::noinline]] double prorateOverPeriod(const DateTime& planStart, const std::optional<DateTime>& flowStart,
                                           Frequency frequency, const DateTime& occurrence, double amount) {
  const DateTime periodStart = fullPeriodStartForEvent(occurrence, frequency);
  DateTime paidFrom = laterOf(midnightOf(planStart), periodStart);
  if (flowStart) paidFrom = laterOf(paidFrom, midnightOf(*flowStart));
  if (!occurrence.isAfter(paidFrom)) return 0;
  const int64_t full = occurrence.difference(periodStart).count();
  if (full <= 0) return amount;
  const int64_t part = occurrence.difference(paidFrom).count();
  if (part < 1) return 0;
  return part < full ? amount * (static_cast<double>(part) / static_cast<double>(full)) : amount;
}

std::optional<int64_t> micros(const std::optional<DateTime>& instant) {
  if (!instant) return std::nullopt;
  return instant->microsecondsSinceEpoch();
}

RecurringWindowShape walkRecurringWindow(const DateTime& anchor, const std::optional<DateTime>& flowEnd,
                                         Frequency frequency, int64_t millisecondTag, const DateTime& windowStart,
                                         const DateTime& windowEnd, const std::optional<DateTime>& flowStart,
                                         const DateTime& planStart) {
  RecurringWindowShape shape;
  for (const DateTime& occurrence :
       occurrenceTimesInWindow(anchor, flowEnd, frequency, millisecondTag, windowStart, windowEnd)) {
    if (!shape.firstOccurrence) shape.firstOccurrence = occurrence;
    ++shape.occurrenceCount;
    if (occurrence.year() != shape.firstOccurrence->year() ||
        applyPartialPeriodProration(planStart, flowStart, frequency, occurrence, 1) != 1) {
      shape.uniform = false;
    }
  }
  return shape;
}

// Kept in the run's memo when it has one: the key holds every input of the shape.
RecurringWindowShape recurringWindowShape(RunContext& run, const DateTime& anchor,
                                          const std::optional<DateTime>& flowEnd, Frequency frequency,
                                          int64_t millisecondTag, const DateTime& windowStart,
                                          const DateTime& windowEnd, const std::optional<DateTime>& flowStart,
                                          const DateTime& planStart) {
  const auto walk = [&] {
    return walkRecurringWindow(anchor, flowEnd, frequency, millisecondTag, windowStart, windowEnd, flowStart,
                               planStart);
  };
  OccurrenceWindowMemo* memo = run.occurrenceWindows();
  if (memo == nullptr) return walk();
  return memo->shapeOf({frequency, anchor.microsecondsSinceEpoch(), windowStart.microsecondsSinceEpoch(),
                        windowEnd.microsecondsSinceEpoch(), millisecondTag, micros(flowEnd), micros(flowStart),
                        planStart.microsecondsSinceEpoch()},
                       walk);
}

// The plan's own flows read the amounts the set-up prepared or the run kept; the others are
// worked out.
double annualAmountAt(RunContext& run, const FlowEntity& flow, const DateTime& occurrence) {
  const int64_t year = run.yearOf(occurrence);
  return run.annualAmounts().amountOf(flow, year, [&run, &flow, year] {
    return annualAmountInYear(run.annualAmountFactors(), AnnualAmountTerms::of(flow), year);
  });
}

double perOccurrenceAmount(RunContext& run, const FlowEntity& flow, const DateTime& occurrence) {
  return perOccurrenceShare(flow.frequency(), annualAmountAt(run, flow, occurrence));
}

// An annual flow that ends before December 31 is paid on its last day, for the part of the year
// up to that occurrence; `amount` is already cut to the part after the flow's start.
double shareOfYearUpTo(const DateTime& occurrence, double amount) {
  const DateTime yearEnd = endOfDayTagged(occurrence.year(), 12, 31, occurrence.millisecond());
  if (!occurrence.isBefore(yearEnd)) return amount;
  const DateTime yearStart = DateTime::utc(occurrence.year(), 1, 1);
  return amount * (static_cast<double>(occurrence.difference(yearStart).count()) /
                   static_cast<double>(yearEnd.difference(yearStart).count()));
}

double amountForOccurrence(RunContext& run, const FlowEntity& flow, const DateTime& occurrence) {
  // Paid once and never prorated, a flow whose amount stays put pays its annual amount: every
  // merged payment of a batch run is one.
  if (flow.frequency() == Frequency::oneTime && !flow.isInflationAdjusted && !flow.annualGrowthRate) {
    return flow.annualAmount;
  }
  const double prorated = applyPartialPeriodProration(run.setup().plan().startDate, flow.startDate, flow.frequency(),
                                                      occurrence, perOccurrenceAmount(run, flow, occurrence));
  return flow.frequency() == Frequency::annual ? shareOfYearUpTo(occurrence, prorated) : prorated;
}

double aggregatedAmount(RunContext& run, const FlowEntity& flow, int64_t millisecondTag, const DateTime& windowStart,
                        const DateTime& bucketEnd) {
  const DateTime anchor = effectiveRecurringAnchor(run.setup().plan().startDate, flow.startDate);
  const RecurringWindowShape shape =
      recurringWindowShape(run, anchor, flow.endDate, flow.frequency(), millisecondTag, windowStart, bucketEnd,
                           flow.startDate, run.setup().plan().startDate);
  double total = 0.0;
  if (shape.uniform && shape.occurrenceCount >= 1) {
    // A running sum, as paying each occurrence one by one would give.
    const double each = perOccurrenceAmount(run, flow, *shape.firstOccurrence);
    for (int64_t i = 0; i < shape.occurrenceCount; ++i) total += each;
    return total;
  }
  for (const DateTime& occurrence :
       occurrenceTimesInWindow(anchor, flow.endDate, flow.frequency(), millisecondTag, windowStart, bucketEnd)) {
    total += amountForOccurrence(run, flow, occurrence);
  }
  return total;
}

}  // namespace

bool shouldAggregateRecurring(const FinancialPlanRunner& setup, Frequency flowFrequency, Frequency scheduledFrequency) {
  return RecurrenceCalendar::aggregatesOccurrences(setup.precision(), flowFrequency, scheduledFrequency);
}

double amountForExpenseOccurrence(RunContext& run, const Expense& expense, const DateTime& time, Frequency) {
  return amountForOccurrence(run, expense, time);
}

double amountForIncomeOccurrence(RunContext& run, const Income& income, const DateTime& time) {
  return amountForOccurrence(run, income, time);
}

double aggregatedExpenseAmount(RunContext& run, const Expense& expense, const DateTime& windowStart,
                               const DateTime& bucketEnd, Frequency) {
  return aggregatedAmount(run, expense, eventtag::checkpoint, windowStart, bucketEnd);
}

double aggregatedIncomeAmount(RunContext& run, const Income& income, const DateTime& windowStart,
                              const DateTime& bucketEnd) {
  return aggregatedAmount(run, income, eventtag::incomeCheckpoint, windowStart, bucketEnd);
}

double growthAdjustedAnnualAmount(RunContext& run, const AnnualAmountTerms& terms, const DateTime& occurrence) {
  return annualAmountInYear(run.annualAmountFactors(), terms, run.yearOf(occurrence));
}

double inflationAdjustedAnnualAmount(RunContext& run, const DateTime& instant, bool inflationAdjusted, double amount,
                                     const std::optional<DateTime>& entityStartDate,
                                     const std::optional<DateTime>& inflationBaseDate) {
  if (!inflationAdjusted) return amount;
  return amount *
         inflationScaleThroughYear(run.annualAmountFactors(), entityStartDate, inflationBaseDate, instant.year());
}

std::vector<DateTime> occurrenceTimesInWindow(const DateTime& anchor, const std::optional<DateTime>& flowEnd,
                                              Frequency frequency, int64_t millisecondTag, const DateTime& windowStart,
                                              const DateTime& windowEnd) {
  std::vector<DateTime> occurrences;
  if (frequency == Frequency::never) return occurrences;
  DateTime upper = endOfDay(windowEnd);
  if (flowEnd && endOfDay(*flowEnd).isBefore(upper)) upper = endOfDay(*flowEnd);
  if (upper.isBefore(windowStart)) return occurrences;
  if (frequency == Frequency::oneTime) {
    const DateTime only = endOfDay(anchor);
    if (only.isAfter(windowStart) && !only.isAfter(upper)) occurrences.push_back(only);
    return occurrences;
  }
  const std::optional<int64_t> stepDays = daysPerStep(frequency);
  // Calendar periods end on fixed dates and may start from the window; day-based ones keep the
  // anchor's phase.
  const DateTime& base = !stepDays && !anchor.isAfter(windowStart) ? windowStart : anchor;
  std::optional<DateTime> candidate = calculateNextRecurringEventDate(base, frequency, millisecondTag);
  if (candidate && stepDays && candidate->isBefore(windowStart)) {
    candidate = skipTowards(*candidate, *stepDays, windowStart);
  }
  for (int64_t examined = 0; candidate && examined < maxCandidatesPerWindow; ++examined) {
    if (candidate->isAfter(upper)) break;
    if (candidate->isAfter(windowStart)) occurrences.push_back(*candidate);
    candidate = calculateNextRecurringEventDate(*candidate, frequency, millisecondTag);
  }
  return occurrences;
}

int64_t occurrenceCountInWindow(const DateTime& anchor, const DateTime& windowStart, const DateTime& windowEnd) {
  return static_cast<int64_t>(
      occurrenceTimesInWindow(anchor, std::nullopt, Frequency::monthly, eventtag::checkpoint, windowStart, windowEnd)
          .size());
}

int64_t occurrenceCountInWindow(RunContext& run, const DateTime& anchor, const DateTime& windowStart,
                                const DateTime& windowEnd) {
  const auto count = [&] { return occurrenceCountInWindow(anchor, windowStart, windowEnd); };
  OccurrenceWindowMemo* memo = run.occurrenceWindows();
  if (memo == nullptr) return count();
  // The three instants are every input of the count.
  return memo->monthlyCountOf(
      {anchor.microsecondsSinceEpoch(), windowStart.microsecondsSinceEpoch(), windowEnd.microsecondsSinceEpoch()},
      count);
}

double applyPartialPeriodProration(const DateTime& planStart, const std::optional<DateTime>& flowStart,
                                   Frequency frequency, const DateTime& occurrence, double amount) {
  if (std::abs(amount) < closeToZero || frequency == Frequency::oneTime || frequency == Frequency::never) {
    return amount;
  }
  if (isPaidInFull(planStart, flowStart, frequency, occurrence)) return amount;
  return prorateOverPeriod(planStart, flowStart, frequency, occurrence, amount);
}

}  // namespace kestrova::engine
