#pragma once

#include "engine/runner/schedule/plan_events.h"
#include "engine/runner/state/run_entities.h"
#include "engine/runner/state/run_entities_test_support.h"

namespace kestrova::engine {

// The number a fixture's checkpoint of `entity` carries, as a scheduler gives it from the
// numbering of the run's entries; an id the fixture has not numbered is numbered as a set-up
// numbers the entities it schedules.
inline ScheduledEntityHandle scheduledHandleIn(RunEntities& entities, const Entity& entity) {
  return {.setUp = entities.sharedHandles(), .handle = fixtureHandleOf(entities, entity.id)};
}

}  // namespace kestrova::engine
