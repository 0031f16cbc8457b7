/*
 * Prints the plan decoder's warnings in their stored order; without warnings nothing is written.
 */
#include "tools/run_notes.h"

namespace kestrova::tools {

void writeRunNotes(const RunInputs& inputs, std::ostream& out) {
  for (const auto& warning : inputs.planWarnings) out << "warning: " << warning.path << ": " << warning.message << '\n';
}

}  // namespace kestrova::tools
