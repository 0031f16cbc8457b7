#pragma once

#include <qcoro/qcorotask.h>

#include "app/reactive/ref.h"

namespace kestrova::app {

// Rebuilds a container and waits for its new value; a failed reload shows in the container.
// `from` is a notifier's Ref or the provider container itself.
template <typename Reader, typename Provider>
QCoro::Task<> reload(Reader& from, const Provider& provider) {
  from.invalidate(provider);
  try {
    co_await from.readFuture(provider);
  } catch (...) {
  }
}

}  // namespace kestrova::app
