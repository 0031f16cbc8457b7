#pragma once

#include <optional>

#include "app/data/plan_load_diagnostic_sink.h"
#include "app/store/plan_tables.h"
#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"

namespace kestrova::app {

// The plan a stored row holds and, when it had to be repaired, the one diagnostic that says so.
struct DecodedPlanRow {
  engine::FinancialPlan plan;
  std::optional<PlanLoadDiagnostic> diagnostic;
};

// Reads the row's document with the row's columns as fallbacks. Never fails on the row's
// content: a document that cannot be read gives the plan recoveredPlanFromRow builds.
DecodedPlanRow decodePlanRow(const PlanRow& row, const engine::DateTime& now);

// A plan with the row's id, name and days and every component at its default, for a row whose
// document is lost.
engine::FinancialPlan recoveredPlanFromRow(const PlanRow& row, const engine::DateTime& now);

}  // namespace kestrova::app
