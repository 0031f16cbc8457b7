#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/plan_milestones.h"
#include "engine/runner/state/owner_numbering.h"
#include "engine/state/user_account_context.h"
#include "engine/state/user_profile.h"

namespace kestrova::engine {

// Who of the household is alive in a year of a plan run. A member lives through the whole of
// the longevity year (birth year plus the milestone's longevity age, 95 without one) and
// counts as deceased from January 1 of the next year. Members keep their household order, and have
// the owner numbers of OwnerNumbering: those of the members with their id.
class HouseholdLifecycle {
 public:
  // Throws RangeError when a member's birth year plus longevity age does not fit.
  HouseholdLifecycle(std::optional<UserAccountContext> userContext, PlanMilestones milestones);

  const std::optional<UserAccountContext>& userContext() const { return userContext_; }
  const PlanMilestones& milestones() const { return milestones_; }

  // A household with at least one member.
  bool isEnabled() const;
  // The members alive in `year`; empty without a household.
  std::vector<UserProfile> activeUsersForYear(int64_t year) const;
  // The owners of the members whose longevity year is `year` - 1, in household order: their death
  // takes effect on January 1 of `year`.
  std::vector<OwnerNumber> ownersDyingBeforeYear(int64_t year) const;
  // Whether a member of the owner is alive in `year`; never for an owner outside the household.
  bool isOwnerActive(OwnerNumber owner, int64_t year) const;
  // The first member of the owner alive in `year`; null for none.
  const UserProfile* livingMemberOf(OwnerNumber owner, int64_t year) const;
  // The owner who takes over accounts left without a living owner: among the members alive in
  // `year` with the latest longevity year, the primary user, else the first of them.
  std::optional<OwnerNumber> transferRecipientOwnerForYear(int64_t year) const;
  // The household as the tax rules see it in `year`: only the living members, the primary
  // user passing to the transfer recipient once the primary user has died. None without a
  // household; no members and no primary user once everybody has died.
  std::optional<UserAccountContext> contextForYear(int64_t year) const;
  // The same household, lent out as it is for a kept year; that of any other year is made in
  // `made`, which the answer then refers to.
  const std::optional<UserAccountContext>& contextForYear(int64_t year, std::optional<UserAccountContext>& made) const;
  // The household contextForYear gives for a kept year, lent out as it is; null for a year that
  // was not kept.
  const std::optional<UserAccountContext>* keptContextForYear(int64_t year) const;
  // Works out the households of `firstYear` to `lastYear` once, for contextForYear to hand out:
  // a run asks for them every month. Call before the lifecycle is shared.
  void keepContextsForYears(int64_t firstYear, int64_t lastYear);
  // The years from `startYear` to `endYear` inclusive on whose January 1 some member's death
  // takes effect; ascending, without duplicates.
  std::vector<int64_t> transitionYearsBetween(int64_t startYear, int64_t endYear) const;
  // The last year an income with this owner pays: the owner's longevity year, or the last year
  // there is for an income without an owner or a run without a household. None while a
  // household is present and the owner is not a member: such an income never pays.
  std::optional<int64_t> lastYearOwnedIncomePays(const std::optional<std::string>& ownerId) const {
    if (!ownerId || longevityYears_.empty()) return std::numeric_limits<int64_t>::max();
    const std::optional<OwnerNumber> owner = members_.find(*ownerId);
    return owner ? std::optional<int64_t>(longevityYearByOwner_[*owner]) : std::nullopt;
  }
  // Whether an income with this owner pays in `year`, by lastYearOwnedIncomePays.
  bool isOwnedIncomeActive(const std::optional<std::string>& ownerId, int64_t year) const {
    const std::optional<int64_t> lastYear = lastYearOwnedIncomePays(ownerId);
    return lastYear && year <= *lastYear;
  }
  // The earliest birth year among the members; none without members.
  std::optional<int64_t> earliestBirthYear() const;

 private:
  std::optional<UserAccountContext> buildContextForYear(int64_t year) const;

  std::optional<UserAccountContext> userContext_;
  PlanMilestones milestones_;
  // The members' owners, and the primary user's; none without members.
  OwnerNumbering members_;
  std::optional<OwnerNumber> primaryOwner_;
  // By member position.
  std::vector<OwnerNumber> memberOwners_;
  std::vector<int64_t> longevityYears_;
  // By owner; a repeated id keeps the longevity year of its last member.
  std::vector<int64_t> longevityYearByOwner_;
  // The households of the kept years, from `keptFirstYear_` on.
  int64_t keptFirstYear_ = 0;
  std::vector<std::optional<UserAccountContext>> keptContexts_;
};

}  // namespace kestrova::engine
