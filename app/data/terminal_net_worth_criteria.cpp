/*
 * Builds the list of criteria a simulation is judged by, starting with survival and adding a net
 * worth minimum when a floor is given.
 */
#include "app/data/terminal_net_worth_criteria.h"

namespace kestrova::app {

using engine::Json;
using engine::SimulationCriterionConfig;
using engine::SimulationCriterionType;

std::vector<SimulationCriterionConfig> terminalNetWorthCriteria(std::optional<double> floor) {
  std::vector<SimulationCriterionConfig> criteria{{.id = "survival", .type = SimulationCriterionType::neverOutOfFunds}};
  // Tests for presence, so a floor of 0 still adds the criterion.
  if (floor) {
    criteria.push_back({.id = "terminal-net-worth",
                        .type = SimulationCriterionType::minFinalNetWorth,
                        .params = {{"minimumFinalNetWorth", *floor}, {"basis", "inflationAdjusted"}}});
  }
  return criteria;
}

}  // namespace kestrova::app
