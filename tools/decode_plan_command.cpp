/*
 * Decodes one stored plan, with optional recovery values from the command line, and returns the
 * re-encoded plan beside the decoder's warnings.
 */
#include "tools/decode_plan_command.h"

#include "engine/base/errors.h"
#include "engine/plan/financial_plan.h"
#include "tools/command_line.h"
#include "tools/json_file.h"

namespace kestrova::tools {

using namespace kestrova::engine;

Json decodePlanCommand(const std::vector<std::string>& arguments) {
  const CommandLine line(arguments, {"recovery-id", "recovery-name", "recovery-start", "recovery-end"});
  // Exactly one is required because front() below needs a non-empty list, and a second FILE would
  // otherwise be ignored.
  if (line.positional().size() != 1) throw UsageError("expected exactly one FILE");
  // The dates are parsed before the file is read, so a malformed one is reported as a usage error
  // even when FILE is unreadable.
  const PlanDecodeRecovery recovery{
      .id = line.option("recovery-id"),
      .name = line.option("recovery-name"),
      .startDate = line.dateOption("recovery-start"),
      .endDate = line.dateOption("recovery-end"),
  };
  const auto result = FinancialPlan::decode(readJsonFile(line.positional().front()), recovery);
  Json warnings = Json::array();
  for (const auto& warning : result.warnings) {
    warnings.push_back({{"path", warning.path}, {"message", warning.message}});
  }
  Json output = Json::object();
  output["plan"] = result.plan.toJson();
  output["warnings"] = std::move(warnings);
  return output;
}

}  // namespace kestrova::tools
