#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/json.h"

namespace kestrova::engine {

// One household member.
struct UserProfile {
  std::string id;
  std::optional<std::string> name;
  int64_t birthYear = 0;
  // 1 to 12 by convention; not range-checked.
  int64_t birthMonth = 1;

  // year - birthYear, limited to 0..150.
  int64_t ageAtYearEnd(int64_t year) const;
  // The age in the date's calendar month: one year more from the first day of the birth month
  // (the day of the month plays no part). Limited to 0..150.
  int64_t ageOn(const DateTime& date) const;
  // The trimmed name, or the id when the name is absent or blank.
  std::string displayName() const;

  // {"id", "name" (when set), "birthYear", "birthMonth"}.
  Json toJson() const;
  // Strict reader; FormatError with a fixed message on the first bad value.
  static UserProfile fromJson(const Json& json);

  bool operator==(const UserProfile&) const = default;
};

// The optional text under `key` of a household document: none when missing, null or blank,
// else trimmed. Any other kind of value fails with "Expected string value, got <value>.".
std::optional<std::string> readOptionalText(const Json& object, std::string_view key);

}  // namespace kestrova::engine
