/*
 * Reads a simulator from JSON, throwing an ArgumentError that names the field when the value is
 * not a string or its text is unknown.
 */
#include "engine/solver/solver_simulator.h"

#include "engine/base/errors.h"

namespace kestrova::engine {

SolverSimulator parseSolverSimulator(const Json& value, std::string_view field) {
  if (!value.is_string()) throw ArgumentError(std::string(field) + " must be a string");
  const auto& text = value.get_ref<const std::string&>();
  if (const auto simulator = parseSolverSimulator(text)) return *simulator;
  throw ArgumentError("Unknown " + std::string(field) + ": " + text);
}

}  // namespace kestrova::engine
