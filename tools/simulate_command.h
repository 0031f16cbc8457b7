#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/simulation/simulation_engine.h"

namespace kestrova::tools {

// kestrova-engine simulate --plan P --state S [--household H] --request R [--datasets DIR]
//                          [--rule-packs DIR] [--progress]
// Runs the simulation request of --request on the plan from the state (dated today), with the
// historical datasets of --datasets, else the engine's default folder, and the rule packs of
// `rulePackFolder`, and prints the simulation result on `out`. `notes` gets the plan decoder's repairs, the
// simulation's diagnostic lines and, with --progress, each progress event as one line of JSON.
// The engine works with `collaborators` (the real ones unless a test gives its own); its
// diagnostic lines always go to `notes`.
void simulateCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& notes,
                     engine::SimulationEngineCollaborators collaborators = {});

inline constexpr const char* simulateUsage =
    "simulate --plan P --state S [--household H] --request R [--datasets DIR] [--rule-packs DIR] [--progress]";

inline constexpr const char* simulateDetails =
    "Runs the simulation request (a simulation request document) on the plan from the state and prints the\n"
    "simulation result on stdout. --datasets names the historical dataset folder, --rule-packs the tax rule\n"
    "packs; else the folders shipped beside the program. --progress tells each progress event on stderr, one JSON\n"
    "object a line: {\"type\": \"started\", ...} once, then {\"type\": \"runCompleted\", ...} per run.\n"
    "The plan decoder's repairs and the simulation's diagnostic lines are told on stderr.\n";

}  // namespace kestrova::tools
