#pragma once

#include <optional>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/current_financial_state.h"
#include "engine/state/user_account_context.h"
#include "tools/command_line.h"

namespace kestrova::tools {

// What a run of a plan reads from the --plan, --state and --household files. The state is
// dated today (UTC midnight): the document carries no date.
struct RunInputs {
  engine::DateTime today;
  engine::FinancialPlan plan;
  // What the tolerant plan decoder repaired or dropped, in its order.
  std::vector<engine::PlanDecodeWarning> planWarnings;
  engine::CurrentFinancialState state;
  std::optional<engine::UserAccountContext> household;

  static RunInputs read(const CommandLine& line);
  const engine::UserAccountContext* householdOrNull() const { return household ? &*household : nullptr; }
};

}  // namespace kestrova::tools
