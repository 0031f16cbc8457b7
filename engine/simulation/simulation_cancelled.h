#pragma once

#include "engine/base/errors.h"

namespace kestrova::engine {

// A simulation whose caller asked it to stop: its runs were left unfinished.
class SimulationCancelled : public KestrovaError {
 public:
  SimulationCancelled() : KestrovaError("Simulation cancelled") {}
  const char* typeName() const noexcept override { return "SimulationCancelled"; }
};

}  // namespace kestrova::engine
