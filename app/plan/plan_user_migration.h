#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/plan/plan_user_references.h"
#include "engine/base/ordered_map.h"
#include "engine/base/ordered_set.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"

namespace kestrova::app {

// Keeps the members a plan names in line with the household, which is edited apart from the
// plans. A plan built by the questionnaire, for one, names "quick-primary" and "quick-spouse".

struct PlanUserReferenceRecovery {
  // The very same plan as the input when nothing changed.
  engine::FinancialPlanPtr plan;
  // Orphaned user id to the household member that replaces it.
  UserIdRenames userIdRenames;
  UserIdSet clearedUserIds;
  // The household had no members, so only retirement anchors were cleared.
  bool anchorsOnly = false;

  bool hasChanges() const { return !userIdRenames.empty() || !clearedUserIds.empty(); }
};

struct UserContextPlanMigrationResult {
  // In input order; an unchanged plan is the input object.
  std::vector<engine::FinancialPlanPtr> plans;
  engine::OrderedSet<std::string> changedPlanIds;
  // Plan id to that plan's renames; only a reconciliation fills it.
  engine::OrderedMap<std::string, UserIdRenames> userIdRenamesByPlan;
};

struct UserReferenceRecoveryOptions {
  // Orphaned ids that cannot be paired with a member are cleared; otherwise they stay.
  bool clearUnresolved = true;
};

// Re-points the plan's orphaned user ids (ids no member has) to free members (members the plan
// does not name) where the pairing is unambiguous: "quick-primary" to the primary member, else
// "quick-spouse" to the first other free member, else a single orphan to a single free member.
// Without household members only retirement anchors can be cleared.
PlanUserReferenceRecovery recoverPlanUserReferences(const engine::FinancialPlanPtr& plan,
                                                    const engine::UserAccountContext* household,
                                                    UserReferenceRecoveryOptions options = {});

// Each plan recovered without clearing: ids are only ever re-pointed.
UserContextPlanMigrationResult reconcilePlansWithUserContext(const std::vector<engine::FinancialPlanPtr>& plans,
                                                             const engine::UserAccountContext* household);

// Every reference to the removed members dropped from every plan. With no removed ids the input
// plans come back as they were.
UserContextPlanMigrationResult migratePlansForUserContextChanges(const std::vector<engine::FinancialPlanPtr>& plans,
                                                                 const UserIdSet& removedUserIds);

// The plans, in input order, that name the member as owner, anchor user, milestone entry or
// Social Security benefit; the projection's age columns do not count.
std::vector<engine::FinancialPlanPtr> plansReferencingUserId(const std::vector<engine::FinancialPlanPtr>& plans,
                                                             std::string_view userId);

}  // namespace kestrova::app
