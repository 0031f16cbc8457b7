/*
 * Finds user ids in a plan that no household member has, and re-points or clears them. Recovery
 * collects the member ids, lists the orphans, pairs what it can and applies renames and removals
 * in a single rewrite. Reconciliation runs that recovery over many plans with clearing turned off,
 * while the migration for removed members skips pairing and drops the given ids. Plans are
 * immutable, so a change yields a new object and an unchanged plan is passed on as the same
 * pointer.
 */
#include "app/plan/plan_user_migration.h"

#include <algorithm>
#include <optional>

#include "app/plan/plan_user_rewrite.h"

namespace kestrova::app {
namespace {

constexpr std::string_view questionnairePrimaryId = "quick-primary";
constexpr std::string_view questionnaireSpouseId = "quick-spouse";

bool contains(const std::vector<std::string>& ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Removes the first match only and does nothing when the id is absent.
void erase(std::vector<std::string>& ids, std::string_view id) {
  if (const auto it = std::find(ids.begin(), ids.end(), id); it != ids.end()) ids.erase(it);
}

// A null household and one without users both give an empty list. Callers test the list, and a
// non-empty one proves that the pointer can be dereferenced.
std::vector<std::string> householdIds(const engine::UserAccountContext* household) {
  std::vector<std::string> ids;
  if (household == nullptr) return ids;
  for (const auto& user : household->users) ids.push_back(user.id);
  return ids;
}

std::vector<std::string> orphanedIds(const UserIdSet& references, const std::vector<std::string>& memberIds) {
  std::vector<std::string> orphaned;
  for (const auto& id : references) {
    if (!contains(memberIds, id)) orphaned.push_back(id);
  }
  return orphaned;
}

// Pairs orphaned ids with free members only where the pairing is unambiguous.
UserIdRenames orphanedUserRenames(std::vector<std::string> orphaned, const UserIdSet& references,
                                  const std::vector<std::string>& memberIds, const std::string& targetId) {
  // The orphan list is a by-value copy that shrinks as pairs are made; the caller keeps its full
  // list to decide what to clear.
  UserIdRenames renames;
  std::vector<std::string> free;
  for (const auto& id : memberIds) {
    if (!references.contains(id)) free.push_back(id);
  }
  // Taking both sides out of their lists keeps an id from being paired twice and lets the last
  // step count only what is left.
  const auto pair = [&](std::string_view orphan, const std::string& member) {
    renames.insertOrAssign(std::string(orphan), member);
    erase(orphaned, orphan);
    erase(free, member);
  };
  // Runs first so that the primary member is taken before the others are handed out. With members
  // A and B, B primary, and both questionnaire ids orphaned, "quick-primary" becomes B and
  // "quick-spouse" then becomes A.
  if (contains(orphaned, questionnairePrimaryId) && contains(free, targetId)) pair(questionnairePrimaryId, targetId);
  if (contains(orphaned, questionnaireSpouseId)) {
    // The target is skipped even if it is still free, so with several free members the spouse
    // never lands on the primary one.
    const auto spouse = std::find_if(free.begin(), free.end(), [&](const auto& id) { return id != targetId; });
    if (spouse != free.end()) pair(questionnaireSpouseId, std::string(*spouse));
  }
  // Counts what the steps above left over. With members A and B, A primary, and orphans
  // "quick-primary" and "X", the first takes A and "X" then pairs with B. The arguments are copies
  // because pair erases from both lists.
  if (orphaned.size() == 1 && free.size() == 1) pair(std::string(orphaned.front()), std::string(free.front()));
  return renames;
}

// Needs at least one member, since front() on an empty vector is undefined. A primary id that is
// not among the members falls back to the first member.
std::string targetMemberId(const engine::UserAccountContext& household, const std::vector<std::string>& memberIds) {
  if (household.primaryUserId && contains(memberIds, *household.primaryUserId)) return *household.primaryUserId;
  return memberIds.front();
}

PlanUserReferenceRecovery recoverAgainstMembers(const engine::FinancialPlanPtr& plan,
                                                const engine::UserAccountContext& household,
                                                const std::vector<std::string>& memberIds,
                                                UserReferenceRecoveryOptions options) {
  const UserIdSet references = referencedUserIds(*plan);
  const std::vector<std::string> orphaned = orphanedIds(references, memberIds);
  if (orphaned.empty()) return {.plan = plan};
  PlanUserChanges changes{
      .renames = orphanedUserRenames(orphaned, references, memberIds, targetMemberId(household, memberIds))};
  if (options.clearUnresolved) {
    for (const auto& id : orphaned) {
      // Only orphans without a rename are removed, so no id is both re-pointed and cleared.
      if (!changes.renames.contains(id)) changes.removedUserIds.insert(id);
    }
  }
  // Reached with nothing to do when clearing is off and no pairing was found; returning the input
  // avoids a needless rewrite.
  if (changes.renames.empty() && changes.removedUserIds.empty()) return {.plan = plan};
  return {.plan = rewritePlanUsers(plan, changes),
          .userIdRenames = changes.renames,
          .clearedUserIds = changes.removedUserIds};
}

}  // namespace

PlanUserReferenceRecovery recoverPlanUserReferences(const engine::FinancialPlanPtr& plan,
                                                    const engine::UserAccountContext* household,
                                                    UserReferenceRecoveryOptions options) {
  const std::vector<std::string> memberIds = householdIds(household);
  if (!memberIds.empty()) return recoverAgainstMembers(plan, *household, memberIds, options);
  // Without members nothing can be paired; only anchors, which cannot resolve, are cleared. The
  // rows keep the dates last resolved from them.
  UserIdSet anchorUsers = retirementAnchorUserIds(*plan);
  if (!options.clearUnresolved || anchorUsers.empty()) return {.plan = plan};
  // Braced initializers run in order, so anchorUsers is copied for the rewrite before the next
  // line moves it into the result.
  return {.plan = rewritePlanUsers(plan, {.removedUserIds = anchorUsers, .anchorsOnly = true}),
          .clearedUserIds = std::move(anchorUsers),
          .anchorsOnly = true};
}

UserContextPlanMigrationResult reconcilePlansWithUserContext(const std::vector<engine::FinancialPlanPtr>& plans,
                                                             const engine::UserAccountContext* household) {
  UserContextPlanMigrationResult result;
  for (const auto& plan : plans) {
    PlanUserReferenceRecovery recovery = recoverPlanUserReferences(plan, household, {.clearUnresolved = false});
    // With clearing off, only a rename counts as a change. A household without members therefore
    // leaves every plan as it is.
    if (!recovery.hasChanges()) {
      result.plans.push_back(plan);
      continue;
    }
    result.plans.push_back(recovery.plan);
    result.changedPlanIds.insert(plan->id);
    result.userIdRenamesByPlan.insertOrAssign(plan->id, std::move(recovery.userIdRenames));
  }
  return result;
}

UserContextPlanMigrationResult migratePlansForUserContextChanges(const std::vector<engine::FinancialPlanPtr>& plans,
                                                                 const UserIdSet& removedUserIds) {
  UserContextPlanMigrationResult result;
  if (removedUserIds.empty()) {
    result.plans = plans;
    return result;
  }
  const PlanUserChanges changes{.removedUserIds = removedUserIds};
  for (const auto& plan : plans) {
    auto migrated = rewritePlanUsers(plan, changes);
    // Compares pointers, so a plan counts as changed when the rewrite returned another object.
    // This has to come before the move below, which empties migrated.
    if (migrated != plan) result.changedPlanIds.insert(plan->id);
    result.plans.push_back(std::move(migrated));
  }
  return result;
}

std::vector<engine::FinancialPlanPtr> plansReferencingUserId(const std::vector<engine::FinancialPlanPtr>& plans,
                                                             std::string_view userId) {
  std::vector<engine::FinancialPlanPtr> result;
  const std::string id(userId);
  std::copy_if(plans.begin(), plans.end(), std::back_inserter(result),
               [&](const auto& plan) { return referencedUserIds(*plan).contains(id); });
  return result;
}

}  // namespace kestrova::app
