// One money text as a table cell, a tile and a chart label pay for it: every visible row, cell
// and label of the result views is written by these calls while a screen is built.
#include <benchmark/benchmark.h>

#include "app/shaping/formatting.h"

namespace {

using namespace kestrova;

void BM_FormatCurrency(benchmark::State& state) {
  double amount = 1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(app::formatCurrency(amount));
    amount += 0.01;
  }
}
BENCHMARK(BM_FormatCurrency);

void BM_FormatCurrencyCompact(benchmark::State& state) {
  double amount = 1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(app::formatCurrencyCompact(amount));
    amount += 0.01;
  }
}
BENCHMARK(BM_FormatCurrencyCompact);

}  // namespace
