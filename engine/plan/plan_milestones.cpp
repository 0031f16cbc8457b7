/*
 * Reads and writes plan milestones and derives from them the date at which the plan ends. Reading
 * is strict and throws FormatError at the first bad field, while the plan-level methods work on
 * entries already read and return new values instead of changing the object. For the end date,
 * deriveEndDate asks maxLongevityYear, which looks up each household member with forUser; years
 * that are too large or too small are limited on the way rather than refused.
 */
#include "engine/plan/plan_milestones.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

// The number under `key` cut toward zero; none when missing or null.
std::optional<int64_t> optionalWholeNumber(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  // Text such as "2040" and booleans are refused rather than converted.
  if (!value->is_number()) throw FormatError(fmt::format("milestone.{} must be numeric when provided.", key));
  return jsonread::toWholeNumber(*value, fmt::format("milestone.{}", key));
}

void writeIfPresent(Json& json, const char* key, const std::optional<int64_t>& value) {
  if (value) json[key] = *value;
}

}  // namespace

// The id is checked before the numbers, and these in a fixed order, so input with several faults
// reports the first.
PlanUserMilestone PlanUserMilestone::fromJson(const Json& object) {
  const Json* userId = jsonread::find(object, "userId");
  // The is_string test has to come before get_ref, which throws on other kinds; an id of 7 thus
  // ends in the same error as a missing one.
  std::string trimmedId = userId != nullptr && userId->is_string() ? trim(userId->get_ref<const std::string&>()) : "";
  if (trimmedId.empty()) throw FormatError("milestone.userId must be a non-empty string.");

  PlanUserMilestone milestone;
  milestone.userId = std::move(trimmedId);
  milestone.retirementYear = optionalWholeNumber(object, "retirementYear");
  milestone.retirementMonth = optionalWholeNumber(object, "retirementMonth");
  milestone.longevityAge = optionalWholeNumber(object, "longevityAge");
  return milestone;
}

Json PlanUserMilestone::toJson() const {
  Json json = Json::object();
  json["userId"] = userId;
  writeIfPresent(json, "retirementYear", retirementYear);
  writeIfPresent(json, "retirementMonth", retirementMonth);
  writeIfPresent(json, "longevityAge", longevityAge);
  return json;
}

PlanUserMilestone PlanUserMilestone::copyWith(const Patch& patch) const {
  PlanUserMilestone copy = *this;
  if (patch.userId) copy.userId = *patch.userId;
  // An absent patch field must be skipped, because assigning it would clear the copy's value.
  if (patch.retirementYear) copy.retirementYear = patch.retirementYear;
  if (patch.retirementMonth) copy.retirementMonth = patch.retirementMonth;
  return copy;
}

// Without entries this still writes an empty "users" list, which the section decoder needs to
// accept the shape.
Json PlanMilestones::toJson() const {
  Json entries = Json::array();
  for (const auto& entry : users) entries.push_back(entry.toJson());
  Json json = Json::object();
  json["users"] = std::move(entries);
  return json;
}

std::optional<PlanUserMilestone> PlanMilestones::forUser(std::string_view userId) const {
  const auto it = std::find_if(users.begin(), users.end(), [&](const auto& entry) { return entry.userId == userId; });
  if (it == users.end()) return std::nullopt;
  return *it;
}

PlanMilestones PlanMilestones::upsert(const PlanUserMilestone& milestone) const {
  PlanMilestones result = *this;
  bool replaced = false;
  // The loop runs on after a match, so repeated entries of one member end up equal.
  for (auto& entry : result.users) {
    if (entry.userId != milestone.userId) continue;
    entry = milestone;
    replaced = true;
  }
  if (!replaced) result.users.push_back(milestone);
  return result;
}

std::optional<int64_t> PlanMilestones::maxLongevityYear(const UserAccountContext& household) const {
  std::optional<int64_t> latest;
  for (const auto& user : household.users) {
    const auto entry = forUser(user.id);
    const int64_t age = entry && entry->longevityAge ? *entry->longevityAge : defaultLongevityAge;
    int64_t year = 0;
    // Ages and birth years come from documents: a sum beyond the integers is the farthest year there is.
    if (__builtin_add_overflow(user.birthYear, age, &year)) {
      // A sum overflows only when both operands have the same sign, so the sign of the age tells
      // which end was passed.
      year = age > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    latest = latest ? std::max(*latest, year) : year;
  }
  return latest;
}

std::optional<DateTime> PlanMilestones::deriveEndDate(const UserAccountContext& household) const {
  // The year is limited before the date is built; a household without members has no year to limit
  // and gives no date.
  const auto year = maxLongevityYear(household);
  if (!year) return std::nullopt;
  // The horizon never fails: a longevity year beyond the calendar ends at its last year end.
  return DateTime::utc(std::clamp(*year, DateTime::firstYearEndYear, DateTime::lastYearEndYear), 12, 31);
}

}  // namespace kestrova::engine
