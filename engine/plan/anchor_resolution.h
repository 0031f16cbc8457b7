#pragma once

#include <string_view>

#include "engine/base/date_time.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/date_anchor.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// The plan with every anchored income, expense and automatic investment given the dates its
// anchors stand for, checked against the plan window. The very same plan when nothing changes.
// Throws ArgumentError (or FormatError for an unreadable anchor) naming the first bad row.
FinancialPlanPtr resolveDateAnchors(const FinancialPlanPtr& plan, const UserAccountContext* household);

// The first day (midnight UTC) of the month `monthsOffset` months after the member's retirement
// month. `label` starts every failure message.
DateTime resolveDateAnchor(const DateAnchor& anchor, std::string_view label, const FinancialPlan& plan,
                           const UserAccountContext* household);

// The end date a run uses: the household's latest longevity year when the plan has milestones
// (or still ends on the primary member's default horizon), else the stored end date.
DateTime resolvePlanRuntimeEndDate(const FinancialPlan& plan, const UserAccountContext* household);

// The very same plan when the runtime end date is its end date, else a copy with that end.
FinancialPlanPtr resolvePlanRuntimeHorizon(const FinancialPlanPtr& plan, const UserAccountContext* household);

}  // namespace kestrova::engine
