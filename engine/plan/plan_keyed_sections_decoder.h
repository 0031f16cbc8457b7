#pragma once

#include <vector>

#include "engine/base/json.h"
#include "engine/plan/irmaa_magi_history_entry.h"
#include "engine/plan/plan_decode_context.h"
#include "engine/plan/plan_milestones.h"
#include "engine/plan/social_security_benefit.h"

// The plan document's sections that hold one entry per member or per year: "milestones",
// "socialSecurity" and "irmaaMagiHistory". Each takes the section's value (nullptr or null when
// absent), never throws, and keeps the first entry of each member or year, warning about the
// later ones under "<list path>.<user id or year>".
namespace kestrova::engine {

// An absent section gives no entries silently; a section that is not {"users": [...]} gives
// none with "Ignored invalid milestone data." on "plan.milestones".
PlanMilestones decodePlanMilestones(const Json* value, PlanDecodeContext& context);
// As milestones, with "Ignored invalid Social Security data." on "plan.socialSecurity".
SocialSecurityBenefits decodeSocialSecurity(const Json* value, PlanDecodeContext& context);
// A list; the kept entries sorted by year.
std::vector<IrmaaMagiHistoryEntry> decodeIrmaaHistory(const Json* value, PlanDecodeContext& context);

}  // namespace kestrova::engine
