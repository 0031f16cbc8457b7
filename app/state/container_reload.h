#pragma once

#include <qcoro/qcorotask.h>

#include "app/reactive/ref.h"

namespace kestrova::app {

// Rebuilds a container and waits for its new value; a failed reload shows in the container.
template <typename Provider>
QCoro::Task<> reload(reactive::Ref& ref, const Provider& provider) {
  ref.invalidate(provider);
  try {
    co_await ref.readFuture(provider);
  } catch (...) {
  }
}

}  // namespace kestrova::app
