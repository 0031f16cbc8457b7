/*
 * Applies a set of removals and renames to a plan by building a patch and copying the plan with
 * it. Each helper handles one part and returns none, or the row it was given, when nothing in that
 * part changes. rewritePlanUsers gathers these results and copies the plan only if at least one
 * patch field is set. Plans and rows are shared and const, so edits go into copies and pointer
 * equality means unchanged.
 */
#include "app/plan/plan_user_rewrite.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/plan/plan_part_copies.h"

namespace kestrova::app {
namespace {

using engine::DateAnchor;

// The id that takes the user's place: none for a removed user, else its rename or itself.
std::optional<std::string> replacementFor(const std::string& userId, const PlanUserChanges& changes) {
  // Removal is tested first, so an id that is both removed and renamed is dropped.
  if (changes.removedUserIds.contains(userId)) return std::nullopt;
  if (const std::string* renamed = changes.renames.find(userId)) return *renamed;
  return userId;
}

std::optional<std::string> migrateOwner(const std::optional<std::string>& ownerId, const PlanUserChanges& changes) {
  return ownerId ? replacementFor(*ownerId, changes) : std::nullopt;
}

std::optional<DateAnchor> migrateAnchor(const std::optional<DateAnchor>& anchor, const PlanUserChanges& changes) {
  if (!anchor) return std::nullopt;
  const auto userId = replacementFor(anchor->userId, changes);
  if (!userId) return std::nullopt;
  // Only the user changes: with B renamed to A, an anchor {B, -6} becomes {A, -6}.
  return DateAnchor{*userId, anchor->monthsOffset};
}

// Every element through `migrate`; none when each came back as the same object.
template <typename Ptr, typename Migrate>
std::optional<std::vector<Ptr>> migrateEach(const std::vector<Ptr>& elements, Migrate migrate) {
  std::vector<Ptr> result;
  result.reserve(elements.size());
  bool changed = false;
  for (const Ptr& element : elements) {
    Ptr migrated = migrate(element);
    // Pointers are compared, not contents, so `migrate` has to hand back the pointer it got for an
    // unchanged element. A fresh equal copy would mark the whole list as changed.
    changed = changed || migrated != element;
    result.push_back(std::move(migrated));
  }
  if (!changed) return std::nullopt;
  return result;
}

template <typename Flow>
std::shared_ptr<const Flow> migrateFlow(const std::shared_ptr<const Flow>& flow, const PlanUserChanges& changes) {
  // anchorsOnly is checked here because the owner sits in the same row as the anchors;
  // rewritePlanUsers skips the other parts as a whole.
  auto ownerId = changes.anchorsOnly ? flow->ownerId : migrateOwner(flow->ownerId, changes);
  auto startAnchor = migrateAnchor(flow->startAnchor, changes);
  auto endAnchor = migrateAnchor(flow->endAnchor, changes);
  if (ownerId == flow->ownerId && startAnchor == flow->startAnchor && endAnchor == flow->endAnchor) return flow;
  // The copy keeps the row's start and end dates, so a row whose anchor was dropped still has its
  // dates.
  Flow copy = *flow;
  copy.ownerId = std::move(ownerId);
  copy.startAnchor = std::move(startAnchor);
  copy.endAnchor = std::move(endAnchor);
  return std::make_shared<const Flow>(std::move(copy));
}

engine::AutoInvestmentPtr migrateInvestment(const engine::AutoInvestmentPtr& investment,
                                            const PlanUserChanges& changes) {
  auto startAnchor = migrateAnchor(investment->startAnchor, changes);
  auto endAnchor = migrateAnchor(investment->endAnchor, changes);
  if (startAnchor == investment->startAnchor && endAnchor == investment->endAnchor) return investment;
  // The pointer is to a base type, so the copy goes through editedCopy, which keeps the concrete
  // investment class; the edit touches only the two anchors.
  return editedCopy(*investment, [&](engine::AutoInvestment& copy) {
    copy.startAnchor = std::move(startAnchor);
    copy.endAnchor = std::move(endAnchor);
  });
}

std::optional<engine::PlanMilestones> migrateMilestones(const engine::PlanMilestones& milestones,
                                                        const PlanUserChanges& changes) {
  engine::PlanMilestones result;
  bool changed = false;
  for (const auto& entry : milestones.users) {
    const auto userId = replacementFor(entry.userId, changes);
    // A removed user's whole entry goes, while a renamed one keeps its retirement year, month and
    // longevity age under the new id.
    if (!userId) {
      changed = true;
      continue;
    }
    auto migrated = entry;
    if (*userId != entry.userId) {
      migrated.userId = *userId;
      changed = true;
    }
    result.users.push_back(std::move(migrated));
  }
  if (!changed) return std::nullopt;
  return result;
}

std::optional<engine::SocialSecurityBenefits> migrateBenefits(const engine::SocialSecurityBenefits& benefits,
                                                              const PlanUserChanges& changes) {
  engine::SocialSecurityBenefits result = benefits;
  for (const auto& userId : changes.removedUserIds) result = result.removeUser(userId);
  for (const auto& [oldUserId, newUserId] : changes.renames) result = result.renameUser(oldUserId, newUserId);
  // The edits work on values, so comparing with the original tells whether any of them had an
  // effect.
  if (result == benefits) return std::nullopt;
  return result;
}

// A member shown twice after a rename is shown once.
std::optional<engine::ProjectionViewSettings> migrateViewSettings(
    const std::optional<engine::ProjectionViewSettings>& settings, const PlanUserChanges& changes) {
  if (!settings || !settings->selectedUserAgeIds) return std::nullopt;
  std::vector<std::string> userIds;
  bool changed = false;
  for (const auto& userId : *settings->selectedUserAgeIds) {
    const auto replacement = replacementFor(userId, changes);
    // A removed user has no replacement, which also differs from the id and counts as a change.
    changed = changed || replacement != userId;
    // With quick-primary renamed to A, the list quick-primary, A becomes just A. A skipped repeat
    // doesn't set `changed`, so a list with repeats but no affected user stays as it is.
    if (replacement && std::find(userIds.begin(), userIds.end(), *replacement) == userIds.end()) {
      userIds.push_back(*replacement);
    }
  }
  if (!changed) return std::nullopt;
  return engine::ProjectionViewSettings{settings->selectedFields, std::move(userIds)};
}

}  // namespace

engine::FinancialPlanPtr rewritePlanUsers(const engine::FinancialPlanPtr& plan, const PlanUserChanges& changes) {
  engine::FinancialPlanPatch patch;
  patch.incomes = migrateEach(plan->incomes, [&](const auto& row) { return migrateFlow(row, changes); });
  patch.expenses = migrateEach(plan->expenses, [&](const auto& row) { return migrateFlow(row, changes); });
  patch.autoInvestments =
      migrateEach(plan->autoInvestments, [&](const auto& row) { return migrateInvestment(row, changes); });
  if (!changes.anchorsOnly) {
    patch.milestones = migrateMilestones(plan->milestones, changes);
    patch.socialSecurityBenefits = migrateBenefits(plan->socialSecurityBenefits, changes);
    patch.projectionViewSettings = migrateViewSettings(plan->projectionViewSettings, changes);
  }
  // Returning the same pointer lets callers recognise an untouched plan without comparing
  // contents.
  if (!patch.incomes && !patch.expenses && !patch.autoInvestments && !patch.milestones &&
      !patch.socialSecurityBenefits && !patch.projectionViewSettings) {
    return plan;
  }
  return std::make_shared<const engine::FinancialPlan>(plan->copyWith(patch));
}

}  // namespace kestrova::app
