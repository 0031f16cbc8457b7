// Compiled by the layer tests: the runner's run state, seen from views that may include it and
// from views that may not (an engine layer below the runner, the app, the screens).
#include "engine/runner/state/run_state.h"
