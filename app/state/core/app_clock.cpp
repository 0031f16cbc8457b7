/*
 * Yields the clock function itself and not a moment, so each call reads the time afresh.
 */
#include "app/state/core/app_clock.h"

namespace kestrova::app {

const reactive::Provider<NowFunction> clockProvider("clockProvider",
                                                    [](reactive::Ref&) { return NowFunction(engine::DateTime::now); });

}  // namespace kestrova::app
