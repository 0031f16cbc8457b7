/*
 * Turns the files named on the command line into one RunInputs; --plan and --state are required,
 * while --household may be left out.
 */
#include "tools/run_inputs.h"

#include "tools/json_file.h"

namespace kestrova::tools {

using namespace kestrova::engine;

RunInputs RunInputs::read(const CommandLine& line) {
  const DateTime now = DateTime::now().toUtc();
  // A clock reading of 2026-03-05T17:40Z becomes 2026-03-05T00:00Z, so two reads on the same UTC
  // day date the state alike.
  const DateTime today = DateTime::utc(now.year(), now.month(), now.day());
  std::optional<UserAccountContext> household;
  if (const auto path = line.option("household")) household = UserAccountContext::fromJson(readJsonFile(*path));
  FinancialPlanDecodeResult decoded = FinancialPlan::decode(readJsonFile(line.requiredOption("plan")));
  return RunInputs{
      .today = today,
      .plan = std::move(decoded.plan),
      .planWarnings = std::move(decoded.warnings),
      .state = CurrentFinancialState::fromJson(readJsonFile(line.requiredOption("state")), today),
      .household = std::move(household),
  };
}

}  // namespace kestrova::tools
