#pragma once

#include <optional>
#include <string>

#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// One plan inside a backup, with the revision it had when it was backed up.
struct BackedUpPlanRecord {
  engine::FinancialPlan plan;
  std::optional<std::string> lastModified;
};

}  // namespace kestrova::app
