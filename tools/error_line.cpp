/*
 * Picks the message by the exception's dynamic type, so the caller can pass any std::exception
 * without knowing about missing assumptions.
 */
#include "tools/error_line.h"

#include "engine/runner/setup/assumption_lookup.h"

namespace kestrova::tools {

std::string errorLine(const std::exception& error) {
  if (const auto* missing = dynamic_cast<const engine::MissingAssumptionException*>(&error)) {
    return std::string(missing->what()) + ": the plan has no " + missing->planDocumentPath();
  }
  return error.what();
}

}  // namespace kestrova::tools
