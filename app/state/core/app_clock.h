#pragma once

#include <functional>

#include "app/reactive/providers.h"
#include "engine/base/date_time.h"

namespace kestrova::app {

// The moment containers take as now; tests put in a fixed one.
using NowFunction = std::function<engine::DateTime()>;

extern const reactive::Provider<NowFunction> clockProvider;

}  // namespace kestrova::app
