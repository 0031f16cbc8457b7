#pragma once

#include "engine/plan/financial_plan.h"

// Merging a draft plan with the stored plan that changed under it. Both are compared in the form
// the plan decoder gives them, written out as JSON and read back, so values the decoder would
// repair or default compare in their repaired form.
namespace kestrova::app {

// The plan that the edits of `mine` (the draft) and of `theirs` (the stored plan) against `base`
// both went into (see mergePlanDocuments). Throws PlanEditConflict when they collide, or when the
// merged document would not read back unchanged: the decoder would repair it in a way neither side
// needed, or drop part of it. When one side already is the merged plan, that very side is returned
// (mine first); otherwise a new plan. Other failures of writing a plan propagate.
engine::FinancialPlanPtr mergePlanEdits(const engine::FinancialPlanPtr& base, const engine::FinancialPlanPtr& mine,
                                        const engine::FinancialPlanPtr& theirs);

// Whether the two plans have the same content in the form described above.
bool samePlanContent(const engine::FinancialPlan& a, const engine::FinancialPlan& b);

}  // namespace kestrova::app
