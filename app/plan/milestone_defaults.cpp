/*
 * Moves between unset milestone values and their defaults in two directions. One function writes
 * the defaults into a plan for the household members whose retirement an anchor names; the other
 * strips them again so that two sets of milestones can be compared. Both take the retirement year
 * from the same helper, so a year filled in by the first is recognised as a default by the second.
 */
#include "app/plan/milestone_defaults.h"

#include "app/plan/plan_user_references.h"

namespace kestrova::app {
namespace {

constexpr int64_t defaultRetirementAge = 65;

int64_t defaultRetirementYear(const engine::UserProfile& member) {
  // A member born in 1970 gets 1970 + 65 = 2035.
  return member.birthYear + defaultRetirementAge;
}

std::optional<engine::UserProfile> memberWithId(const engine::UserAccountContext* household,
                                                const std::string& userId) {
  return household == nullptr ? std::nullopt : household->byId(userId);
}

template <typename T>
std::optional<T> blankWhen(const std::optional<T>& value, bool isDefault) {
  return isDefault ? std::nullopt : value;
}

}  // namespace

engine::FinancialPlanPtr materializeDefaultMilestonesForAnchors(
    const engine::FinancialPlanPtr& plan, const engine::UserAccountContext* household,
    const std::vector<std::optional<engine::DateAnchor>>& additionalAnchors) {
  UserIdSet anchorUsers = retirementAnchorUserIds(*plan);
  for (const auto& anchor : additionalAnchors) {
    if (anchor) anchorUsers.insert(anchor->userId);
  }
  if (anchorUsers.empty() || household == nullptr) return plan;

  engine::PlanMilestones milestones = plan->milestones;
  bool written = false;
  for (const auto& userId : anchorUsers) {
    const auto member = household->byId(userId);
    if (!member) continue;
    const auto current = milestones.forUser(userId);
    // Fills only the gaps: a stored retirement year of 2032 stays, while an unset month takes the
    // birth month.
    const engine::PlanUserMilestone filled{
        .userId = userId,
        .retirementYear =
            current && current->retirementYear ? *current->retirementYear : defaultRetirementYear(*member),
        .retirementMonth = current && current->retirementMonth ? *current->retirementMonth : member->birthMonth,
        .longevityAge =
            current && current->longevityAge ? *current->longevityAge : engine::PlanMilestones::defaultLongevityAge};
    // An entry that is already complete equals its filled form; skipping it keeps `written` false,
    // and with it the same plan pointer.
    if (current == filled) continue;
    milestones = milestones.upsert(filled);
    written = true;
  }
  if (!written) return plan;
  return std::make_shared<const engine::FinancialPlan>(plan->copyWith({.milestones = std::move(milestones)}));
}

engine::PlanMilestones canonicalizeMilestonesForComparison(const engine::PlanMilestones& milestones,
                                                           const engine::UserAccountContext* household) {
  engine::PlanMilestones canonical;
  for (const auto& entry : milestones.users) {
    const auto member = memberWithId(household, entry.userId);
    // The `member &&` tests leave year and month as they are for someone the household lacks; the
    // default longevity is stripped either way.
    engine::PlanUserMilestone stripped{
        .userId = entry.userId,
        .retirementYear =
            blankWhen(entry.retirementYear, member && entry.retirementYear == defaultRetirementYear(*member)),
        .retirementMonth = blankWhen(entry.retirementMonth, member && entry.retirementMonth == member->birthMonth),
        .longevityAge =
            blankWhen(entry.longevityAge, entry.longevityAge == engine::PlanMilestones::defaultLongevityAge)};
    if (stripped.retirementYear || stripped.retirementMonth || stripped.longevityAge) {
      canonical.users.push_back(std::move(stripped));
    }
  }
  return canonical;
}

}  // namespace kestrova::app
