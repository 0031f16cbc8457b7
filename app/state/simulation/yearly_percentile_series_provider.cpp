#include "app/state/simulation/yearly_percentile_series_provider.h"

#include "app/reactive/ref.h"
#include "app/state/simulation/plan_simulation_provider.h"
#include "app/workers/worker_pool.h"

namespace kestrova::app {

namespace {

std::optional<YearlyPercentilePayload> payloadOf(const reactive::AsyncValue<SimulationResultPtr>& simulation) {
  if (simulation.isLoading() || simulation.hasError() || !simulation.value()) return std::nullopt;
  return yearlyPercentilePayload(simulation.value()->runResults);
}

}  // namespace

const reactive::Family<reactive::FutureProvider<YearlyPercentileSeriesPtr>, std::string> yearlyPercentileSeriesProvider(
    "yearlyPercentileSeriesProvider",
    [](reactive::Ref& ref, const std::string& planId) -> QCoro::Task<YearlyPercentileSeriesPtr> {
      std::optional<YearlyPercentilePayload> payload = ref.select(planSimulationProvider(planId), payloadOf);
      if (!payload) co_return YearlyPercentileSeriesPtr();
      // Named, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
      auto compute = [payload = std::move(*payload)] {
        return std::make_shared<const YearlyPercentileSeries>(computeYearlyPercentiles(payload));
      };
      QCoro::Task<YearlyPercentileSeriesPtr> computing = workers::sharedWorkerPool().run(std::move(compute));
      co_return co_await std::move(computing);
    });

}  // namespace kestrova::app
