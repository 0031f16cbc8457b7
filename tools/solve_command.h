#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kestrova::tools {

// kestrova-engine solve --request FILE [--plan P --state S --household H] [--datasets DIR]
//                       [--rule-packs DIR] [--progress]
// Answers the solver request of --request on the plan from the state and household (a
// quick-inputs request needs no plan; its saved state and household are optional) and prints the
// solver result on `out`. `notes` gets the plan decoder's repairs and, with --progress, each
// progress event as one line of JSON.
void solveCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& notes);

inline constexpr const char* solveUsage =
    "solve --request FILE [--plan P --state S --household H] [--datasets DIR] [--rule-packs DIR] [--progress]";

inline constexpr const char* solveDetails =
    "Answers the solver request (a solver request document, as the solver writes it) and prints the solver\n"
    "result on stdout. An existing-plan request runs on --plan from --state (dated today) and --household; a\n"
    "quick-inputs request builds its plan, over the saved --state and --household when given. --datasets names\n"
    "the historical dataset folder, --rule-packs the tax rule packs; else the folders shipped beside the program.\n"
    "--progress tells each evaluated candidate on stderr, one {\"type\": \"solverProgress\", ...} object a line.\n";

}  // namespace kestrova::tools
