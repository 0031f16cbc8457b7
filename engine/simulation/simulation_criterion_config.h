#pragma once

#include <optional>
#include <string>

#include "engine/base/json.h"
#include "engine/simulation/simulation_criterion_type.h"
#include "engine/simulation/simulation_run_ranking_basis.h"

namespace kestrova::engine {

// One success criterion as a request names it: its id, its kind and the kind's parameters.
struct SimulationCriterionConfig {
  std::string id;
  SimulationCriterionType type = SimulationCriterionType::neverOutOfFunds;
  // "minimumFinalNetWorth" (or "minFinalNetWorth") and "basis"; always a JSON object.
  Json params = Json::object();

  // Throws ArgumentError with the document's messages, TypeError for an id of the wrong kind.
  static SimulationCriterionConfig fromJson(const Json& json);
  // "id", "type", then "params" only when not empty.
  Json toJson() const;

  // "minimumFinalNetWorth", else "minFinalNetWorth", as given (NaN and infinities kept); none
  // when both are absent. TypeError for a value that is not a number.
  std::optional<double> minimumFinalNetWorth() const;
  // "basis"; nominal when absent. ArgumentError for a text that names no basis or a value that
  // is not a text.
  SimulationRunRankingBasis netWorthBasis() const;
  // Throws ArgumentError when a minimum-final-net-worth criterion lacks a finite minimum or
  // names a bad basis; other kinds always pass.
  void validate() const;
};

}  // namespace kestrova::engine
