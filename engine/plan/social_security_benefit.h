#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/state/income.h"

namespace kestrova::engine {

// One member's Social Security benefit: a yearly amount in money of the plan's start date,
// paid from 1 January of the claim year.
struct SocialSecurityBenefit {
  // Fields a copyWith replaces; the amount always stays.
  struct Patch {
    std::optional<std::string> userId;
    std::optional<int64_t> startYear;
  };

  std::string userId;
  int64_t startYear = 0;
  // Above zero.
  double annualAmount = 0;

  // "socialSecurity_" + userId.
  std::string incomeId() const;
  // The yearly, inflation-adjusted income from 1 January of startYear to planEndDate; nullptr
  // when the amount is not above zero or the benefit starts at or after the plan's end.
  std::shared_ptr<const Income> toIncome(const DateTime& planEndDate, const DateTime& inflationBaseDate) const;
  SocialSecurityBenefit copyWith(const Patch& patch) const;

  // startYear limited to the member's ages 62 to 70.
  static int64_t clampStartYear(int64_t startYear, int64_t birthYear);

  // {"userId", "startYear", "annualAmount", "isInflationAdjusted": true}.
  Json toJson() const;
  // Strict reader; FormatError with a fixed message on the first bad value.
  static SocialSecurityBenefit fromJson(const Json& json);

  size_t hash() const;
  // A NaN amount is never equal.
  bool operator==(const SocialSecurityBenefit&) const = default;
};

// The plan's benefits in the user's order, at most one per member (see validateForUserIds).
struct SocialSecurityBenefits {
  std::vector<SocialSecurityBenefit> users;

  bool isEmpty() const { return users.empty(); }
  // The first benefit of this member.
  std::optional<SocialSecurityBenefit> forUser(std::string_view userId) const;
  // The income of each benefit that gives one, in order.
  std::vector<std::shared_ptr<const Income>> toIncomes(const DateTime& planEndDate,
                                                       const DateTime& inflationBaseDate) const;
  // StateError on the first benefit with a repeated member, a member outside `userIds`, or an
  // amount that is not finite and above zero.
  void validateForUserIds(const std::vector<std::string>& userIds) const;
  // Start years clamped for the members that have a birth year in the map.
  SocialSecurityBenefits withClaimAgesInRange(const std::unordered_map<std::string, int64_t>& birthYearByUserId) const;
  SocialSecurityBenefits renameUser(std::string_view oldUserId, const std::string& newUserId) const;
  SocialSecurityBenefits removeUser(std::string_view userId) const;

  // {"users": [...]}.
  Json toJson() const;

  bool operator==(const SocialSecurityBenefits& other) const;
};

}  // namespace kestrova::engine

template <>
struct std::hash<kestrova::engine::SocialSecurityBenefit> {
  size_t operator()(const kestrova::engine::SocialSecurityBenefit& benefit) const { return benefit.hash(); }
};
