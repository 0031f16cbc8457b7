/*
 * Decides whether a search range can be walked as a grid, and rounds values to whole steps. The
 * checks in validate go from single fields to their combinations, and the later ones depend on the
 * earlier: the width is only taken of finite ends in order, and only divided by a positive step.
 */
#include "engine/solver/solver_domain.h"

#include <cmath>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {

void SolverDomain::validate(std::string_view label) const {
  const std::string name(label);
  if (!std::isfinite(min)) throw ArgumentError(name + ".min must be finite, got " + doubleText(min));
  if (!std::isfinite(max)) throw ArgumentError(name + ".max must be finite, got " + doubleText(max));
  if (!std::isfinite(step) || step <= 0) {
    throw ArgumentError(name + ".step must be positive and finite, got " + doubleText(step));
  }
  if (min >= max) {
    throw ArgumentError(name + ".min (" + doubleText(min) + ") must be less than " + name + ".max (" + doubleText(max) +
                        ")");
  }
  const double width = max - min;
  // Finite ends can still lie too far apart: from -1e308 to 1e308 the difference overflows to
  // Infinity.
  if (!std::isfinite(width)) {
    throw ArgumentError(name + " width (" + name + ".max - " + name + ".min) must be finite, got " + doubleText(width));
  }
  // A step equal to the width still leaves the two ends to compare.
  if (step > width) {
    throw ArgumentError(name + ".step (" + doubleText(step) + ") must not exceed the domain width (" +
                        doubleText(width) + "); the domain would hold a single point");
  }
  // A tiny step can overflow the quotient to Infinity, which fails this comparison too; exactly
  // maxSteps steps pass.
  if (const double steps = width / step; !(steps <= maxSteps)) {
    throw ArgumentError(name + ".step (" + doubleText(step) + ") divides the domain width (" + doubleText(width) +
                        ") into " + doubleText(steps) + " steps; a search can index at most " + doubleText(maxSteps) +
                        ". Use a larger step or a narrower range.");
  }
}

Json SolverDomain::toJson() const {
  return Json{{"min", min}, {"max", max}, {"step", step}, {"unitLabel", unitLabel}};
}

double roundDomainEdge(double value, bool up, double step) {
  // 2950 by 100 is 29.5 steps: up gives 30 × 100 = 3000, down 29 × 100 = 2900.
  const double steps = value / step;
  return (up ? std::ceil(steps) : std::floor(steps)) * step;
}

}  // namespace kestrova::engine
