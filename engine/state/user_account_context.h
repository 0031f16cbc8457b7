#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/json.h"
#include "engine/state/tax_filing_status.h"
#include "engine/state/user_profile.h"

namespace kestrova::engine {

// The household a plan is about: its members, the primary member and the jurisdiction and
// currency the tax rules use. Member ids need not be unique and primaryUserId need not name a
// member.
struct UserAccountContext {
  std::vector<UserProfile> users;
  std::optional<std::string> primaryUserId;
  std::string countryCode = "USA";
  std::optional<std::string> stateCode;
  // A local tax jurisdiction code such as "NY-NYC".
  std::optional<std::string> localityCode;
  std::string currencyCode = "USD";

  // The member named by primaryUserId, else the first member; none for an empty household.
  std::optional<UserProfile> primaryUser() const;
  // The first member with this id.
  std::optional<UserProfile> byId(std::string_view userId) const;
  // The same two, lent from `users` instead of copied; null for none.
  const UserProfile* primaryUserIn() const;
  const UserProfile* byIdIn(std::string_view userId) const;
  // The member's displayName, or the id itself when no member has it.
  std::string displayNameFor(std::string_view userId) const;
  // single below two members, marriedFilingJointly otherwise; head of household is never derived.
  TaxFilingStatus filingStatus() const;
  UserAccountContext copyWith(std::vector<UserProfile> newUsers) const;

  Json toJson() const;
  // Strict reader; FormatError with a fixed message on the first bad value, and for a document
  // nested deeper than maxJsonNesting.
  static UserAccountContext fromJson(const Json& json);

  bool operator==(const UserAccountContext&) const = default;
};

}  // namespace kestrova::engine
