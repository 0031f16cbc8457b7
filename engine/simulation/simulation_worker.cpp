#include "engine/simulation/simulation_worker.h"

#include "engine/base/global_random.h"
#include "engine/runner/event_schedule_cache.h"

namespace kestrova::engine {

namespace {

// Calls `cleanUp` when the scope ends, however it ends.
template <typename CleanUp>
class Finally {
public:
  explicit Finally(CleanUp cleanUp) : cleanUp_(cleanUp) {}
  ~Finally() { cleanUp_(); }
  Finally(const Finally&) = delete;
  Finally& operator=(const Finally&) = delete;

private:
  CleanUp cleanUp_;
};

}  // namespace

void runSimulationWorkerBatch(const std::function<void()>& runBatch) {
  EventScheduleCache::beginSharing();
  const Finally endSharing([] { EventScheduleCache::endSharing(); });
  runBatch();
}

void runSimulationWorkerWithShared(std::optional<int64_t> seed, const std::function<void()>& run) {
  if (!seed) {
    run();
    return;
  }
  GlobalRandom::instance().setSeed(*seed);
  const Finally unseed([] { GlobalRandom::instance().reset(); });
  run();
}

}  // namespace kestrova::engine
