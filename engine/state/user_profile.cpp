/*
 * Works out a member's age and shown name, and converts the member to and from JSON. Both age
 * methods go through one clamping helper, so limits and overflow are handled in a single place.
 * The reader checks id, birth year and birth month in that order before it fills a profile, then
 * reads the name and converts the numbers.
 */
#include "engine/state/user_profile.h"

#include <utility>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/text.h"

namespace kestrova::engine {
namespace {

constexpr int64_t maxAge = 150;

// year - birthYear limited to 0..maxAge, without overflow for any pair of years.
int64_t clampedAge(int64_t year, int64_t birthYear) {
  if (year <= birthYear) return 0;
  // The true difference lies in (0, 2^64), so the unsigned difference is exact.
  const uint64_t difference = static_cast<uint64_t>(year) - static_cast<uint64_t>(birthYear);
  // The cap is tested before the cast back, because a difference of up to 2^64 - 1 need not fit in
  // int64_t.
  return difference >= static_cast<uint64_t>(maxAge) ? maxAge : static_cast<int64_t>(difference);
}

}  // namespace

int64_t UserProfile::ageAtYearEnd(int64_t year) const {
  return clampedAge(year, birthYear);
}

int64_t UserProfile::ageOn(const DateTime& date) const {
  // Before the birth month the year counts as one less: for a birth in March 1970, February 2030
  // gives 2029 - 1970 = 59 and March gives 60. With an unchecked birthMonth of 13, the year is
  // reduced in all twelve months.
  return clampedAge(date.year() - (date.month() < birthMonth ? 1 : 0), birthYear);
}

std::string UserProfile::displayName() const {
  std::string trimmed = name ? trim(*name) : std::string();
  return trimmed.empty() ? id : trimmed;
}

Json UserProfile::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  if (name) json["name"] = *name;
  json["birthYear"] = birthYear;
  json["birthMonth"] = birthMonth;
  return json;
}

UserProfile UserProfile::fromJson(const Json& json) {
  const Json* id = jsonread::find(json, "id");
  std::string trimmedId = id != nullptr && id->is_string() ? trim(id->get_ref<const std::string&>()) : std::string();
  if (trimmedId.empty()) throw FormatError("user.id must be a non-empty string.");

  const Json* birthYear = jsonread::find(json, "birthYear");
  if (birthYear == nullptr || !birthYear->is_number()) throw FormatError("user.birthYear must be numeric.");

  const Json* birthMonth = jsonread::find(json, "birthMonth");
  // An explicit null is treated like a missing month and keeps the default of 1.
  const bool hasMonth = birthMonth != nullptr && !birthMonth->is_null();
  if (hasMonth && !birthMonth->is_number()) throw FormatError("user.birthMonth must be numeric when provided.");

  UserProfile user;
  user.id = std::move(trimmedId);
  user.name = readOptionalText(json, "name");
  user.birthYear = jsonread::toWholeNumber(*birthYear, "user.birthYear");
  if (hasMonth) user.birthMonth = jsonread::toWholeNumber(*birthMonth, "user.birthMonth");
  return user;
}

std::optional<std::string> readOptionalText(const Json& object, std::string_view key) {
  const Json* value = jsonread::find(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw FormatError("Expected string value, got " + jsonread::valueText(*value) + ".");
  std::string text = trim(value->get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace kestrova::engine
