#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/reactive/liveness_token.h"
#include "app/store/tavorin_database.h"
#include "app/store/user_data_write_context.h"

namespace kestrova::app {

// How a container that mirrors stored data publishes: inside a write unit once the outermost
// unit has committed, in the order queued; outside one at once. `liveness` is the container's
// build when the value was made: nothing is published when that build is over (the container
// was disposed or rebuilt) when queuing or when the callback runs.
template <typename Notifier, typename Publish>
void publishAfterUserDataWrite(TavorinDatabase& database, UserDataWriteContext* unit,
                               const std::shared_ptr<Notifier>& notifier, const reactive::LivenessToken& liveness,
                               Publish publish) {
  if (!liveness.isLive()) return;
  auto callback = [weakNotifier = std::weak_ptr<Notifier>(notifier), liveness, publish = std::move(publish)] {
    const auto live = weakNotifier.lock();
    if (live && liveness.isLive()) publish(*live);
  };
  if (unit) {
    unit->afterUserDataWrite(std::move(callback));
  } else {
    database.afterUserDataWrite(callback);
  }
}

}  // namespace kestrova::app
