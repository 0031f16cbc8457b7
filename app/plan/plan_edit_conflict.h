#pragma once

#include "engine/base/errors.h"

namespace kestrova::app {

// A draft and a stored plan changed the same part of a plan differently, or their merge would not
// read back as a plan unchanged; the draft is kept as it was.
class PlanEditConflict : public engine::KestrovaError {
 public:
  PlanEditConflict() : engine::KestrovaError("PlanEditConflict") {}
  const char* typeName() const noexcept override { return "PlanEditConflict"; }
};

}  // namespace kestrova::app
