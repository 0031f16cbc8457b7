// Compiled by the engine's layer tests: the runner's run state, seen from one layer that may
// include it and from one that may not.
#include "engine/runner/run_state.h"
