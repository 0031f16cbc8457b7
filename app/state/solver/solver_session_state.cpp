/*
 * Checks values entered for the quick inputs, records edited fields and tells when an answer would
 * be lost unsaved. Each validator returns the text to show, or nothing when the value is absent or
 * valid.
 */
#include "app/state/solver/solver_session_state.h"

#include <cmath>

namespace kestrova::app {

std::optional<std::string> QuickSolverInputs::taxableCostBasisValidationError() const {
  if (!taxableCostBasisFraction) return std::nullopt;
  const double fraction = *taxableCostBasisFraction;
  if (std::isfinite(fraction) && fraction >= 0 && fraction <= 1) return std::nullopt;
  return "Enter a percentage from 0% to 100%.";
}

std::optional<std::string> QuickSolverInputs::bondYieldValidationError() const {
  const std::optional<double>& rate = assumptions.bondYield;
  // The bound is strict: -0.99 passes and -1 does not. Positive infinity would pass the
  // comparison, so the finite check has to reject it.
  if (!rate || (std::isfinite(*rate) && *rate > -1)) return std::nullopt;
  return "Bond total return must be greater than -100%.";
}

std::optional<std::string> QuickSolverInputs::bondInterestYieldValidationError() const {
  const std::optional<double>& rate = assumptions.bondInterestYield;
  if (!rate || (std::isfinite(*rate) && *rate >= 0)) return std::nullopt;
  return "Bond interest yield cannot be negative.";
}

SolverDraft SolverDraft::touch(const std::string& fieldKey) const {
  SolverDraft touched = *this;
  touched.touchedFields.insert(fieldKey);
  return touched;
}

bool SolverSessionState::hasUnsavedStandaloneAnswer() const {
  // The result is tested before its answer is read. A completed phase isn't required, only that no
  // run is going on or stopping.
  return !isRunning() && !resultStale && !draft.sourcePlanId && result && result->answer.has_value();
}

}  // namespace kestrova::app
