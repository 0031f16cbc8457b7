#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/large_plan_document.h"
#include "engine/base/json_document.h"

// Reading outside JSON documents. An array of many objects and an object of many keys are the
// shapes a hostile peer or a damaged file can send; their reading grows linearly with their
// count (compare the reported complexity). A stored plan of 200 rows is the everyday case.
namespace kestrova::engine {
namespace {

std::string arrayOfObjects(int64_t count) {
  std::string text = "[";
  for (int64_t at = 0; at < count; ++at) text += at == 0 ? "{}" : ",{}";
  return text + "]";
}

std::string objectOfKeys(int64_t count) {
  std::string text = "{";
  for (int64_t at = 0; at < count; ++at) text += (at == 0 ? "\"k" : ",\"k") + std::to_string(at) + "\":0";
  return text + "}";
}

void parseRepeatedly(benchmark::State& state, const std::string& text) {
  for (auto _ : state) benchmark::DoNotOptimize(parseJsonDocument(text));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseArrayOfObjects(benchmark::State& state) {
  parseRepeatedly(state, arrayOfObjects(state.range(0)));
}
BENCHMARK(BM_ParseArrayOfObjects)
    ->RangeMultiplier(2)
    ->Range(25'000, 200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ParseObjectOfKeys(benchmark::State& state) {
  parseRepeatedly(state, objectOfKeys(state.range(0)));
}
BENCHMARK(BM_ParseObjectOfKeys)
    ->RangeMultiplier(2)
    ->Range(25'000, 200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ParseStoredPlan(benchmark::State& state) {
  const std::string text = bench::largePlanDocument().dump();
  for (auto _ : state) benchmark::DoNotOptimize(parseJsonDocument(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseStoredPlan);

}  // namespace
}  // namespace kestrova::engine
