#pragma once

#include <string>
#include <string_view>

#include "engine/base/json.h"

namespace kestrova::engine {

// The range a solve searches: min, min + step, … up to max, in the unit the label names
// ("$/month", "calendarMonth", "annual total stock return", "rate").
struct SolverDomain {
  double min = 0;
  double max = 0;
  double step = 1;
  std::string unitLabel;

  // The most steps a range may hold: grid indices beyond 2^53 no longer map to distinct doubles.
  static constexpr double maxSteps = 9007199254740992.0;

  // Throws ArgumentError, every message starting with `label`: finite ends, a positive finite
  // step, min below max, a finite width, a step no wider than the range and at most maxSteps
  // steps in it, in this order.
  void validate(std::string_view label = "solver.variable.domain") const;
  // "min", "max", "step", "unitLabel".
  Json toJson() const;

  bool operator==(const SolverDomain&) const = default;
};

// value / step rounded up (or down) to a whole number, times step.
double roundDomainEdge(double value, bool up, double step);

}  // namespace kestrova::engine
