#include "tools/roundtrip_commands.h"

#include "engine/base/date_time.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"
#include "tools/command_line.h"
#include "tools/json_file.h"

namespace kestrova::tools {

using namespace kestrova::engine;

namespace {

std::string onlyFile(const std::vector<std::string>& arguments) {
  const CommandLine line(arguments, {});
  if (line.positional().size() != 1) throw UsageError("expected exactly one FILE");
  return line.positional().front();
}

}  // namespace

Json stateRoundtripCommand(const std::vector<std::string>& arguments) {
  const Json document = readJsonFile(onlyFile(arguments));
  const DateTime now = DateTime::now();
  const DateTime today = DateTime::local(now.year(), now.month(), now.day());
  return CurrentFinancialState::fromJson(document, today).toJson();
}

Json householdRoundtripCommand(const std::vector<std::string>& arguments) {
  return UserAccountContext::fromJson(readJsonFile(onlyFile(arguments))).toJson();
}

}  // namespace kestrova::tools
