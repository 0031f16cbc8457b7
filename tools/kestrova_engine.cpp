// kestrova-engine: a developer's driver of the finance engine. Each subcommand prints JSON on
// stdout; an engine error goes to stderr with exit code 1, a usage error with exit code 2.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "tools/command_line.h"
#include "tools/decode_plan_command.h"
#include "tools/error_line.h"
#include "tools/next_dates_command.h"
#include "tools/roundtrip_commands.h"
#include "tools/run_command.h"
#include "tools/schedule_command.h"

namespace {

void printUsage(std::ostream& out) {
  out << "usage: kestrova-engine <command> [options]\n"
      << "commands:\n"
      << "  " << kestrova::tools::nextDatesUsage << "\n"
      << "  " << kestrova::tools::stateRoundtripUsage << "\n"
      << "  " << kestrova::tools::householdRoundtripUsage << "\n"
      << "  " << kestrova::tools::decodePlanUsage << "\n"
      << "  " << kestrova::tools::scheduleUsage << "\n"
      << "  " << kestrova::tools::runUsage << "\n";
}

kestrova::engine::Json runWithNotesOnStderr(const std::vector<std::string>& arguments) {
  return kestrova::tools::runCommand(arguments, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty() || arguments.front() == "--help" || arguments.front() == "-h") {
    printUsage(arguments.empty() ? std::cerr : std::cout);
    return arguments.empty() ? 2 : 0;
  }
  const std::string& command = arguments.front();
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  try {
    using Command = kestrova::engine::Json (*)(const std::vector<std::string>&);
    const std::pair<const char*, Command> commands[] = {
        {"next-dates", kestrova::tools::nextDatesCommand},
        {"state-roundtrip", kestrova::tools::stateRoundtripCommand},
        {"household-roundtrip", kestrova::tools::householdRoundtripCommand},
        {"decode-plan", kestrova::tools::decodePlanCommand},
        {"run", runWithNotesOnStderr},
    };
    if (command == "schedule") {
      kestrova::tools::scheduleCommand(rest, std::cout);
      return 0;
    }
    for (const auto& [name, run] : commands) {
      if (command == name) {
        std::cout << run(rest).dump() << '\n';
        return 0;
      }
    }
    throw kestrova::tools::UsageError("unknown command '" + command + "'");
  } catch (const kestrova::tools::UsageError& error) {
    std::cerr << "kestrova-engine: " << error.what() << '\n';
    printUsage(std::cerr);
    return 2;
  } catch (const std::exception& error) {
    std::cerr << kestrova::tools::errorLine(error) << '\n';
    return 1;
  }
}
