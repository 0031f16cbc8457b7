#pragma once

#include "engine/base/errors.h"

namespace kestrova::engine {

// A run met a rule or strategy its set-up did not route: the set-up routes every one of its plan,
// and a run meets no other.
KESTROVA_DEFINE_ERROR(UnroutedRuleError, StateError);

}  // namespace kestrova::engine
