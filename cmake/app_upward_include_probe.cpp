// Compiled by the app's layer tests: a header of the plans' state, seen from the settings below
// them, which may not include it, and from the navigation above them, which may.
#include "app/state/plans/new_plan.h"
