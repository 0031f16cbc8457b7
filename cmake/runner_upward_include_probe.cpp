// Compiled by the runner's layer tests: a run's context, seen from the runner's sub-folder views
// that may include it and from one below it that may not.
#include "engine/runner/run/run_context.h"
