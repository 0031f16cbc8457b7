#pragma once

#include <ostream>

#include "tools/run_inputs.h"

namespace kestrova::tools {

// What `run`, `simulate` and `solve` tell on stderr beside their result: every repair of the plan
// decoder, one line each ("warning: <path>: <message>").
void writeRunNotes(const RunInputs& inputs, std::ostream& out);

}  // namespace kestrova::tools
