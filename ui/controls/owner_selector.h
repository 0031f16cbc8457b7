#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/user_account_context.h"
#include "engine/state/user_profile.h"

// Who owns an item or an account: one household member, or "Joint", which is offered only to a
// household of two or more. Pure rules, without widgets.
namespace kestrova::ui {

inline constexpr const char* jointOwnerLabel = "Joint";

// One member (a user id), or Joint (none). Joint is also the selection of an empty household.
struct OwnerSelection {
  std::optional<std::string> userId;

  static OwnerSelection joint() { return {}; }
  static OwnerSelection of(std::string userId) { return {std::move(userId)}; }
  bool isJoint() const { return !userId; }
  bool operator==(const OwnerSelection&) const = default;
};

// The owner choices of a household: its members in household order and the default owner.
struct PlanOwnerOptions {
  std::vector<engine::UserProfile> users;
  std::optional<std::string> defaultOwnerId;

  // The default owner is the household's primary user when that names a member, else the first
  // member. No household, or one without members, gives the empty options.
  static PlanOwnerOptions fromUserContext(const engine::UserAccountContext* userContext);

  bool hasUsers() const { return !users.empty(); }
  bool hasJoint() const { return users.size() >= 2; }
  bool hasUser(const std::string& userId) const;

  // The owner of a new item: the default owner, or Joint without members.
  OwnerSelection newItemSelection() const;
  // A selection these options can show: a member who left, or Joint with one member, becomes
  // the new-item selection.
  OwnerSelection normalizeSelection(const OwnerSelection& selection) const;
  // The owner id stored on an income or expense; none for Joint.
  std::optional<std::string> ownerIdForSelection(const OwnerSelection& selection) const;
  // The owner ids stored on an account; empty for Joint.
  std::vector<std::string> accountOwnerIdsForSelection(const OwnerSelection& selection) const;
  // The selection that shows a stored owner id; none means Joint in a household of two or more.
  OwnerSelection selectionForOwnerId(const std::optional<std::string>& ownerId) const;
  // The selection that shows an account's owner ids: one member's id shows that member, anything
  // else Joint (the new-item selection in a household of one).
  OwnerSelection selectionForAccountOwnerIds(const std::vector<std::string>& ownerIds) const;
  // "Joint" for no ids, else each id's display name (the id itself for a stranger), joined by ", ".
  std::string accountOwnerLabel(const std::vector<std::string>& ownerIds) const;

  bool operator==(const PlanOwnerOptions&) const = default;
};

}  // namespace kestrova::ui

template <>
struct std::hash<kestrova::ui::OwnerSelection> {
  size_t operator()(const kestrova::ui::OwnerSelection& selection) const {
    return std::hash<std::optional<std::string>>{}(selection.userId);
  }
};
