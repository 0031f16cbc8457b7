// kestrova-engine: a developer's driver of the finance engine. Each subcommand prints JSON on
// stdout; an engine error goes to stderr with exit code 1, a usage error with exit code 2.
#include <iostream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "tools/command_line.h"
#include "tools/decode_plan_command.h"
#include "tools/error_line.h"
#include "tools/lint_rule_packs_command.h"
#include "tools/next_dates_command.h"
#include "tools/roundtrip_commands.h"
#include "tools/run_command.h"
#include "tools/schedule_command.h"
#include "tools/simulate_command.h"
#include "tools/solve_command.h"
#include "tools/tax_command.h"
#include "tools/tax_year_command.h"

namespace {

using Arguments = std::vector<std::string>;

// One row of the dispatch table. run is a plain function pointer, so the lambdas in the table
// cannot capture anything; they bring commands that return JSON, write to a stream or give their
// own exit code to one signature.
struct Command {
  const char* name;
  const char* usage;
  // What `--help` prints after the usage line; may be empty.
  const char* details;
  // Runs the command and gives the exit code.
  int (*run)(const Arguments&);
};

// dump() without an indent keeps the document on one line. The constant 0 is enough as exit code
// because a failing command throws before its result gets here.
int printJson(const kestrova::engine::Json& json) {
  std::cout << json.dump() << '\n';
  return 0;
}

// printUsage lists the rows in this order, and main takes the first row whose name matches, so a
// new command needs only a row here with a name of its own.
const Command commands[] = {
    {"next-dates", kestrova::tools::nextDatesUsage, "",
     [](const Arguments& a) { return printJson(kestrova::tools::nextDatesCommand(a)); }},
    {"state-roundtrip", kestrova::tools::stateRoundtripUsage, "",
     [](const Arguments& a) { return printJson(kestrova::tools::stateRoundtripCommand(a)); }},
    {"household-roundtrip", kestrova::tools::householdRoundtripUsage, "",
     [](const Arguments& a) { return printJson(kestrova::tools::householdRoundtripCommand(a)); }},
    {"decode-plan", kestrova::tools::decodePlanUsage, "",
     [](const Arguments& a) { return printJson(kestrova::tools::decodePlanCommand(a)); }},
    {"schedule", kestrova::tools::scheduleUsage, "",
     [](const Arguments& a) {
       kestrova::tools::scheduleCommand(a, std::cout);
       return 0;
     }},
    {"run", kestrova::tools::runUsage, kestrova::tools::runDetails,
     [](const Arguments& a) {
       // Notes go to stderr so that stdout holds nothing but the JSON and can be piped into a
       // parser.
       kestrova::tools::runCommand(a, std::cout, std::cerr);
       return 0;
     }},
    {"simulate", kestrova::tools::simulateUsage, kestrova::tools::simulateDetails,
     [](const Arguments& a) {
       kestrova::tools::simulateCommand(a, std::cout, std::cerr);
       return 0;
     }},
    {"solve", kestrova::tools::solveUsage, kestrova::tools::solveDetails,
     [](const Arguments& a) {
       kestrova::tools::solveCommand(a, std::cout, std::cerr);
       return 0;
     }},
    {"lint-rule-packs", kestrova::tools::lintRulePacksUsage, kestrova::tools::lintRulePacksDetails,
     [](const Arguments& a) { return kestrova::tools::lintRulePacksCommand(a, std::cout, std::cerr); }},
    {"tax-year", kestrova::tools::taxYearUsage, kestrova::tools::taxYearDetails,
     [](const Arguments& a) { return printJson(kestrova::tools::taxYearCommand(a)); }},
    {"tax", kestrova::tools::taxUsage, kestrova::tools::taxDetails,
     [](const Arguments& a) { return printJson(kestrova::tools::taxCommand(a)); }},
};

// The stream is a parameter because requested help belongs on stdout, while usage shown after a
// mistake belongs on stderr.
void printUsage(std::ostream& out) {
  out << "usage: kestrova-engine <command> [options]\n"
      << "commands:\n";
  for (const Command& command : commands) out << "  " << command.usage << "\n";
  out << "kestrova-engine <command> --help tells more of a command.\n";
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments(argv + 1, argv + argc);
  if (arguments.empty() || arguments.front() == "--help" || arguments.front() == "-h") {
    // A bare call counts as a mistake and exits 2; asking for help is a success and exits 0.
    printUsage(arguments.empty() ? std::cerr : std::cout);
    return arguments.empty() ? 2 : 0;
  }
  const std::string& name = arguments.front();
  const Arguments rest(arguments.begin() + 1, arguments.end());
  try {
    for (const Command& command : commands) {
      if (name != command.name) continue;
      // Help is recognised only as the sole argument. In "decode-plan FILE --help" it reaches the
      // command's own parser, which refuses it as an unknown option.
      if (rest.size() == 1 && (rest.front() == "--help" || rest.front() == "-h")) {
        std::cout << "usage: kestrova-engine " << command.usage << "\n" << command.details;
        return 0;
      }
      return command.run(rest);
    }
    // Thrown rather than printed here, so that an unknown command gets the same message form,
    // usage list and exit code as a mistake found inside a command.
    throw kestrova::tools::UsageError("unknown command '" + name + "'");
  } catch (const kestrova::tools::UsageError& error) {
    // This handler has to stand before the std::exception one: UsageError derives from
    // std::runtime_error, so the general handler would otherwise catch it and exit 1 without the
    // usage.
    std::cerr << "kestrova-engine: " << error.what() << '\n';
    printUsage(std::cerr);
    return 2;
  } catch (const std::exception& error) {
    std::cerr << kestrova::tools::errorLine(error) << '\n';
    return 1;
  }
}
