/*
 * Turns birth years and longevity ages into a last living year per member, then answers who is
 * alive, who dies and who takes over in a given year. The constructor fills two views of those
 * years: one by member position, for household order, and one by owner number, for incomes and
 * transitions. The household of a year is built from the living members, and keepContextsForYears
 * stores a range of them that contextForYear reads first.
 */
#include "engine/runner/setup/household_lifecycle.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kestrova::engine {

// members_ is built from userContext_, not from the moved-from parameter, so userContext_ must
// stay declared before it.
HouseholdLifecycle::HouseholdLifecycle(std::optional<UserAccountContext> userContext, PlanMilestones milestones)
    : userContext_(std::move(userContext)), milestones_(std::move(milestones)), members_(userContext_) {
  if (!userContext_) return;
  longevityYearByOwner_.resize(members_.size());
  for (const auto& user : userContext_->users) {
    // The one-member household reuses the milestones' own longevity rule and its range check.
    const auto year = milestones_.maxLongevityYear(UserAccountContext{.users = {user}});
    memberOwners_.push_back(members_.require(user.id));
    // A repeated id writes the same place again, so its last member's year stays.
    longevityYearByOwner_[memberOwners_.back()] = *year;
  }
  // This needs a loop of its own: the years by owner are final only after the last member. Two
  // members "a" born in 1950 and 1960 both get 2055 here, not 2045 and 2055.
  for (const OwnerNumber owner : memberOwners_) longevityYears_.push_back(longevityYearByOwner_[owner]);
  if (const UserProfile* primary = userContext_->primaryUserIn()) primaryOwner_ = members_.require(primary->id);
}

bool HouseholdLifecycle::isEnabled() const {
  return userContext_ && !userContext_->users.empty();
}

std::vector<UserProfile> HouseholdLifecycle::activeUsersForYear(int64_t year) const {
  std::vector<UserProfile> alive;
  if (!userContext_) return alive;
  const auto& users = userContext_->users;
  for (size_t member = 0; member < users.size(); ++member) {
    if (year <= longevityYears_[member]) alive.push_back(users[member]);
  }
  return alive;
}

std::vector<OwnerNumber> HouseholdLifecycle::ownersDyingBeforeYear(int64_t year) const {
  std::vector<OwnerNumber> dying;
  for (size_t member = 0; member < longevityYears_.size(); ++member) {
    const int64_t longevityYear = longevityYears_[member];
    // The first test also guards the addition: a longevity year at the largest integer is never
    // below `year`, so it is never raised by one.
    if (longevityYear < year && longevityYear + 1 == year) dying.push_back(memberOwners_[member]);
  }
  return dying;
}

bool HouseholdLifecycle::isOwnerActive(OwnerNumber owner, int64_t year) const {
  return livingMemberOf(owner, year) != nullptr;
}

const UserProfile* HouseholdLifecycle::livingMemberOf(OwnerNumber owner, int64_t year) const {
  for (size_t member = 0; member < memberOwners_.size(); ++member) {
    if (memberOwners_[member] == owner && year <= longevityYears_[member]) return &userContext_->users[member];
  }
  return nullptr;
}

std::optional<OwnerNumber> HouseholdLifecycle::transferRecipientOwnerForYear(int64_t year) const {
  if (longevityYears_.empty()) return std::nullopt;
  // Whoever has the latest longevity year is alive whenever anybody is.
  const int64_t latest = *std::max_element(longevityYears_.begin(), longevityYears_.end());
  if (year > latest) return std::nullopt;
  std::optional<OwnerNumber> first;
  for (size_t member = 0; member < memberOwners_.size(); ++member) {
    if (longevityYears_[member] != latest) continue;
    // The primary user wins wherever they stand in the household, so the search cannot stop at the
    // first match.
    if (memberOwners_[member] == primaryOwner_) return primaryOwner_;
    if (!first) first = memberOwners_[member];
  }
  return first;
}

std::optional<UserAccountContext> HouseholdLifecycle::contextForYear(int64_t year) const {
  if (const std::optional<UserAccountContext>* kept = keptContextForYear(year)) return *kept;
  return buildContextForYear(year);
}

const std::optional<UserAccountContext>& HouseholdLifecycle::contextForYear(
    int64_t year, std::optional<UserAccountContext>& made) const {
  if (const std::optional<UserAccountContext>* kept = keptContextForYear(year)) return *kept;
  // The answer refers to the caller's object, so it holds only as long as `made` lives and is not
  // written again.
  made = buildContextForYear(year);
  return made;
}

const std::optional<UserAccountContext>* HouseholdLifecycle::keptContextForYear(int64_t year) const {
  // The lower bound is tested first, so the difference is not negative when it is cast. With
  // nothing kept the size is 0 and every year falls through to null.
  if (year >= keptFirstYear_ && static_cast<uint64_t>(year - keptFirstYear_) < keptContexts_.size()) {
    return &keptContexts_[static_cast<size_t>(year - keptFirstYear_)];
  }
  return nullptr;
}

void HouseholdLifecycle::keepContextsForYears(int64_t firstYear, int64_t lastYear) {
  // A new range replaces the old one, which ends any reference lent from it. A first year after
  // the last keeps nothing.
  keptContexts_.clear();
  keptFirstYear_ = firstYear;
  for (int64_t year = firstYear; year <= lastYear; ++year) keptContexts_.push_back(buildContextForYear(year));
}

std::optional<UserAccountContext> HouseholdLifecycle::buildContextForYear(int64_t year) const {
  if (!userContext_) return std::nullopt;
  UserAccountContext context = userContext_->copyWith(activeUsersForYear(year));
  // The copy may still name a primary user who has died, so the id is cleared and set again only
  // if somebody lives.
  context.primaryUserId.reset();
  if (!context.users.empty()) {
    // Somebody is alive here, so `year` is not past the latest longevity year and the recipient
    // has a value.
    const OwnerNumber primary =
        isOwnerActive(*primaryOwner_, year) ? *primaryOwner_ : *transferRecipientOwnerForYear(year);
    context.primaryUserId = members_.idOf(primary);
  }
  return context;
}

std::vector<int64_t> HouseholdLifecycle::transitionYearsBetween(int64_t startYear, int64_t endYear) const {
  std::vector<int64_t> years;
  // Going by owner counts members with one id once; different owners can still share a year, which
  // the unique step below removes.
  for (const int64_t longevityYear : longevityYearByOwner_) {
    // Tested before adding one so that no year overflows.
    if (longevityYear < endYear && longevityYear + 1 >= startYear) years.push_back(longevityYear + 1);
  }
  std::sort(years.begin(), years.end());
  years.erase(std::unique(years.begin(), years.end()), years.end());
  return years;
}

std::optional<int64_t> HouseholdLifecycle::earliestBirthYear() const {
  // Without this test an empty household would make min_element return the end, which must not be
  // dereferenced.
  if (!isEnabled()) return std::nullopt;
  const auto& users = userContext_->users;
  return std::min_element(users.begin(), users.end(),
                          [](const UserProfile& a, const UserProfile& b) { return a.birthYear < b.birthYear; })
      ->birthYear;
}

}  // namespace kestrova::engine
