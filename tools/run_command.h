#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kestrova::tools {

// kestrova-engine run --plan P --state S [--household H] [--rule-packs DIR] [--run-start ISO]
//                     [--detailed | --batch [--repeat N]]
// Projects the plan from the state (dated today, or the run start) with the rule packs of
// `rulePackFolder` and prints the projection run on `out`;
// --detailed keeps a detailed snapshot per year, --batch runs it as a simulation run does (no
// yearly records, same-time flows merged, the schedule replayed) and prints its terminal
// figures, and --repeat sets the plan up once, drains its schedule, replays it in N batch runs in
// turn, prints the last one and then tells the speed of those runs on `notes`. The plan decoder's
// repairs are told on `notes` first; a plan already over when the run starts is refused.
void runCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& notes);

inline constexpr const char* runUsage =
    "run --plan P --state S [--household H] [--rule-packs DIR] [--run-start ISO] [--detailed | --batch [--repeat N]]";

inline constexpr const char* runDetails =
    "Projects the plan once from the state and prints the projection run on stdout: yearly summaries and\n"
    "year-end balances, with a detailed snapshot per year with --detailed.\n"
    "--batch runs it as a simulation run does and prints only the terminal figures and the stop.\n"
    "--repeat N (with --batch) makes that batch run N times in one process and prints the last run's JSON,\n"
    "then one JSON object on stderr: {\"runs\": N, \"seconds\": S, \"projectionsPerSecond\": P}, timing the\n"
    "runs alone: the plan is set up and its schedule drained once, untimed, and each run replays it.\n"
    "The plan decoder's repairs are told on stderr. A plan whose last day lies before the run's start is\n"
    "refused, naming both dates.\n";

}  // namespace kestrova::tools
