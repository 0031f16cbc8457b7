/*
 * Reads, writes and queries a household. Lookups come down to one linear search by id, whose
 * result is a pointer into the member list; the optional-returning forms copy what it points to.
 * Reading goes from a depth check to the members and then to the text fields, where absent or
 * blank values leave the defaults of a fresh context in place.
 */
#include "engine/state/user_account_context.h"

#include <algorithm>
#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

// With duplicate ids the earliest member wins. The pointer refers to an element of `users`, so it
// must not be kept past a change to that vector.
const UserProfile* findUser(const std::vector<UserProfile>& users, std::string_view userId) {
  const auto it = std::find_if(users.begin(), users.end(), [&](const UserProfile& user) { return user.id == userId; });
  return it == users.end() ? nullptr : &*it;
}

}  // namespace

std::optional<UserProfile> UserAccountContext::primaryUser() const {
  const UserProfile* primary = primaryUserIn();
  if (primary == nullptr) return std::nullopt;
  return *primary;
}

std::optional<UserProfile> UserAccountContext::byId(std::string_view userId) const {
  const UserProfile* user = byIdIn(userId);
  if (user == nullptr) return std::nullopt;
  return *user;
}

const UserProfile* UserAccountContext::primaryUserIn() const {
  if (users.empty()) return nullptr;
  // An id that matches no member is treated like a missing one, so a household with members always
  // gets a primary.
  const UserProfile* named = primaryUserId ? findUser(users, *primaryUserId) : nullptr;
  return named != nullptr ? named : &users.front();
}

const UserProfile* UserAccountContext::byIdIn(std::string_view userId) const {
  return findUser(users, userId);
}

std::string UserAccountContext::displayNameFor(std::string_view userId) const {
  const UserProfile* user = findUser(users, userId);
  return user != nullptr ? user->displayName() : std::string(userId);
}

TaxFilingStatus UserAccountContext::filingStatus() const {
  return users.size() < 2 ? TaxFilingStatus::single : TaxFilingStatus::marriedFilingJointly;
}

UserAccountContext UserAccountContext::copyWith(std::vector<UserProfile> newUsers) const {
  UserAccountContext copy = *this;
  // primaryUserId is kept even if the new list lacks that member; primaryUserIn() then falls back
  // to the first.
  copy.users = std::move(newUsers);
  return copy;
}

Json UserAccountContext::toJson() const {
  Json json = Json::object();
  Json members = Json::array();
  for (const auto& user : users) members.push_back(user.toJson());
  json["users"] = std::move(members);
  if (primaryUserId) json["primaryUserId"] = *primaryUserId;
  json["countryCode"] = countryCode;
  if (stateCode) json["stateCode"] = *stateCode;
  if (localityCode) json["localityCode"] = *localityCode;
  json["currencyCode"] = currencyCode;
  return json;
}

UserAccountContext UserAccountContext::fromJson(const Json& json) {
  // Error messages show the offending value, and showing one recurses through its levels.
  requireJsonNestingWithinLimit(json);
  const Json* members = jsonread::find(json, "users");
  if (members == nullptr || !members->is_array()) throw FormatError("userContext.users must be an array.");

  UserAccountContext context;
  context.users.reserve(members->size());
  for (const auto& member : *members) {
    if (!member.is_object()) throw FormatError("userContext.users[] must be an object.");
    context.users.push_back(UserProfile::fromJson(member));
  }
  // The read order decides which error a document with several bad fields reports: primaryUserId
  // comes before countryCode.
  context.primaryUserId = readOptionalText(json, "primaryUserId");
  auto countryCode = readOptionalText(json, "countryCode");
  context.stateCode = readOptionalText(json, "stateCode");
  auto localityCode = readOptionalText(json, "localityCode");
  auto currencyCode = readOptionalText(json, "currencyCode");

  // Only the locality is upper-cased: "ny-nyc" becomes "NY-NYC", while a stateCode of "ny" stays
  // as it is.
  if (localityCode) context.localityCode = toUpperAscii(*localityCode);
  if (countryCode) context.countryCode = std::move(*countryCode);
  if (currencyCode) context.currencyCode = std::move(*currencyCode);
  return context;
}

}  // namespace kestrova::engine
