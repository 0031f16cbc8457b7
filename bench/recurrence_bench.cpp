#include <benchmark/benchmark.h>

#include "engine/runner/schedule/recurrence.h"

namespace kestrova::engine {
namespace {

// A weekly flow over forty years, stepped the way a real-precision run steps it.
void BM_WeeklyRecurrenceFortyYears(benchmark::State& state) {
  const DateTime end = endOfDayTagged(2066, 12, 31, 999);
  for (auto _ : state) {
    DateTime from = DateTime::utc(2026, 1, 1);
    int64_t count = 0;
    while (from.isBefore(end)) {
      from = *calculateNextRecurringEventDate(from, Frequency::weekly, 545);
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_WeeklyRecurrenceFortyYears);

// Monthly buckets of a daily flow in interval precision, with a reset cut in the first year.
void BM_IntervalBucketsFortyYears(benchmark::State& state) {
  const DateTime end = endOfDayTagged(2066, 12, 31, 999);
  const RecurrenceCalendar calendar(DateTime::utc(2026, 3, 15), end, PlanExecutionPrecision::interval(1),
                                    DateTime::utc(2026, 6, 10));
  for (auto _ : state) {
    DateTime from = DateTime::utc(2026, 3, 15);
    int64_t count = 0;
    while (from.isBefore(end)) {
      from = calendar.calculateNextEventDate(from, Frequency::monthly, 545, Frequency::daily);
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_IntervalBucketsFortyYears);

}  // namespace
}  // namespace kestrova::engine
