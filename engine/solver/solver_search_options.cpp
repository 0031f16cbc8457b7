/*
 * Checks, copies and serialises the search settings; all three methods are const, so none of them
 * changes the settings it is called on.
 */
#include "engine/solver/solver_search_options.h"

#include <string>

#include "engine/base/errors.h"

namespace kestrova::engine {

void SolverSearchOptions::validate(std::string_view label) const {
  if (baseSeed && *baseSeed < 0) {
    throw ArgumentError(std::string(label) + ".baseSeed must be non-negative, got " + std::to_string(*baseSeed));
  }
}

// The argument replaces the seed outright: passing nullopt clears an existing seed instead of
// keeping it, while every other setting is carried over.
SolverSearchOptions SolverSearchOptions::copyWith(std::optional<int64_t> newBaseSeed) const {
  SolverSearchOptions copy = *this;
  copy.baseSeed = newBaseSeed;
  return copy;
}

Json SolverSearchOptions::toJson() const {
  Json json = Json::object();
  if (determineDomainAutomatically) json["determineDomainAutomatically"] = true;
  json["useDeterministicPreSolve"] = useDeterministicPreSolve;
  json["maxEvaluations"] = maxEvaluations;
  json["wallClockBudgetMs"] = wallClockBudget.count();
  if (baseSeed) json["baseSeed"] = *baseSeed;
  json["verifyNeighbour"] = verifyNeighbour;
  json["neighbourReportRadius"] = neighbourReportRadius;
  return json;
}

}  // namespace kestrova::engine
