/*
 * Translates between the owner a form has selected and the owner ids an item stores, in both
 * directions. Without users every selection is joint. With users, an id that is not among them is
 * never selected: it gives way to joint or to the owner a new item would get.
 */
#include "ui/controls/owner_selector.h"

#include <algorithm>

namespace kestrova::ui {

PlanOwnerOptions PlanOwnerOptions::fromUserContext(const engine::UserAccountContext* userContext) {
  // primaryUser() is dereferenced below, so a context without users has to leave here.
  if (userContext == nullptr || userContext->users.empty()) return {};
  // The primary user is the member primaryUserId names, else the first member.
  return {.users = userContext->users, .defaultOwnerId = userContext->primaryUser()->id};
}

bool PlanOwnerOptions::hasUser(const std::string& userId) const {
  return std::any_of(users.begin(), users.end(), [&](const engine::UserProfile& user) { return user.id == userId; });
}

OwnerSelection PlanOwnerOptions::newItemSelection() const {
  if (!hasUsers()) return OwnerSelection::joint();
  return OwnerSelection::of(defaultOwnerId.value_or(users.front().id));
}

OwnerSelection PlanOwnerOptions::normalizeSelection(const OwnerSelection& selection) const {
  if (!hasUsers()) return OwnerSelection::joint();
  // A known user is kept first, then joint where it is offered; everything else, such as the id of
  // a user no longer in the plan, becomes the new-item owner.
  if (selection.userId && hasUser(*selection.userId)) return selection;
  if (selection.isJoint() && hasJoint()) return selection;
  return newItemSelection();
}

std::optional<std::string> PlanOwnerOptions::ownerIdForSelection(const OwnerSelection& selection) const {
  return normalizeSelection(selection).userId;
}

std::vector<std::string> PlanOwnerOptions::accountOwnerIdsForSelection(const OwnerSelection& selection) const {
  const auto ownerId = ownerIdForSelection(selection);
  // Joint has no user id and is stored as an empty list.
  return ownerId ? std::vector<std::string>{*ownerId} : std::vector<std::string>{};
}

OwnerSelection PlanOwnerOptions::selectionForOwnerId(const std::optional<std::string>& ownerId) const {
  if (!hasUsers()) return OwnerSelection::joint();
  if (ownerId && hasUser(*ownerId)) return OwnerSelection::of(*ownerId);
  // An unknown id goes to the new-item owner even where joint is offered; only a missing id reads
  // as joint.
  if (!hasJoint() || ownerId) return newItemSelection();
  return OwnerSelection::joint();
}

OwnerSelection PlanOwnerOptions::selectionForAccountOwnerIds(const std::vector<std::string>& ownerIds) const {
  if (!hasUsers()) return OwnerSelection::joint();
  // Only a list of exactly one known id selects a person. None, several or a single unknown id
  // read as joint where it is offered.
  if (ownerIds.size() == 1 && hasUser(ownerIds.front())) return OwnerSelection::of(ownerIds.front());
  if (!hasJoint()) return newItemSelection();
  return OwnerSelection::joint();
}

std::string PlanOwnerOptions::accountOwnerLabel(const std::vector<std::string>& ownerIds) const {
  if (ownerIds.empty()) return jointOwnerLabel;
  std::string label;
  for (const std::string& id : ownerIds) {
    if (!label.empty()) label += ", ";
    const auto user =
        std::find_if(users.begin(), users.end(), [&](const engine::UserProfile& member) { return member.id == id; });
    // An id without a matching user is shown as it stands, so no owner drops out of the label.
    label += user == users.end() ? id : user->displayName();
  }
  return label;
}

}  // namespace kestrova::ui
