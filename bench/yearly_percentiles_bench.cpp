// The percentile table of the simulation page: every run's yearly net worth sorted per year,
// for a simulation of 1,000 and of 10,000 runs over 60 years, a tenth of them running dry.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>

#include "app/shaping/yearly_percentile_series.h"

namespace {

using namespace kestrova;

app::YearlyPercentilePayload payloadOf(int64_t runs, int64_t years) {
  app::YearlyPercentilePayload payload{.percentiles = app::yearlyPercentiles()};
  for (int64_t run = 0; run < runs; ++run) {
    const bool dry = run % 10 == 0;
    app::RunYearlyVector vector{.depleted = dry, .runIndex = run};
    if (dry) vector.depletionDate = engine::DateTime::utc(2026 + years / 2);
    for (int64_t year = 0; year < (dry ? years / 2 : years); ++year) {
      const double value = 1e6 + static_cast<double>((run * 7919 + year * 104729) % 1000003);
      vector.years.push_back(2026 + year);
      vector.nominalValues.push_back(value);
      vector.realValues.push_back(value / 1.5);
    }
    payload.vectors.push_back(std::move(vector));
  }
  return payload;
}

void BM_YearlyPercentiles(benchmark::State& state) {
  const auto payload = payloadOf(state.range(0), 60);
  for (auto _ : state) benchmark::DoNotOptimize(app::computeYearlyPercentiles(payload));
}
BENCHMARK(BM_YearlyPercentiles)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
