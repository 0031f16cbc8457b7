#pragma once

#include "engine/base/json.h"
#include "engine/solver/solver_request.h"

namespace kestrova::tools {

// Reads a solver request in the shape SolverRequest::toJson writes, for the developer driver: the
// application builds its requests in code. Optional keys take the request's defaults; a quick
// plan's id and name default to the ones the application gives. Throws TypeError or FormatError
// naming the first bad field, ArgumentError for an unknown variable, constraint or plan source.
engine::SolverRequest readSolverRequest(const engine::Json& document);

}  // namespace kestrova::tools
