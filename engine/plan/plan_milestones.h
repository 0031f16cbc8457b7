#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/state/user_account_context.h"

namespace kestrova::engine {

// When one household member retires and to what age the plan provides.
struct PlanUserMilestone {
  // Fields a copyWith replaces; an absent field keeps the current value.
  struct Patch {
    std::optional<std::string> userId;
    std::optional<int64_t> retirementYear;
    std::optional<int64_t> retirementMonth;
  };

  std::string userId;
  std::optional<int64_t> retirementYear;
  // 1 to 12; anchors treat an absent month as January.
  std::optional<int64_t> retirementMonth;
  // The plan horizon treats an absent age as 95.
  std::optional<int64_t> longevityAge;

  // Strict reader; numbers are cut toward zero, absent or null gives an absent field. No range
  // is checked here.
  static PlanUserMilestone fromJson(const Json& object);
  // {"userId"} followed by each present field.
  Json toJson() const;
  // Cannot clear a field; longevityAge is always carried over.
  PlanUserMilestone copyWith(const Patch& patch) const;

  bool operator==(const PlanUserMilestone&) const = default;
};

// The milestones of a plan, one entry per member in stored order (not enforced here).
struct PlanMilestones {
  static constexpr int64_t defaultLongevityAge = 95;

  std::vector<PlanUserMilestone> users;

  // {"users": [...]}.
  Json toJson() const;
  // The first entry for this member.
  std::optional<PlanUserMilestone> forUser(std::string_view userId) const;
  // Replaces every entry of the milestone's member in place, or appends the milestone.
  PlanMilestones upsert(const PlanUserMilestone& milestone) const;
  // The latest birth year plus longevity age over the household's members (95 without an
  // entry or age); none for a household without members. Entries of non-members play no part.
  std::optional<int64_t> maxLongevityYear(const UserAccountContext& household) const;
  // Midnight UTC of 31 December of maxLongevityYear.
  std::optional<DateTime> deriveEndDate(const UserAccountContext& household) const;

  bool operator==(const PlanMilestones&) const = default;
};

}  // namespace kestrova::engine
