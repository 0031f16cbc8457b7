/*
 * Reads and writes retirement anchors as JSON and does month arithmetic on a single running count
 * of months. fromJson checks the type, the user id and the offset in that order and throws at the
 * first that fails. toJson leaves out what fromJson fills in by default, so an anchor that was
 * read survives being written and read again. calendarMonthIndex and calendarMonthStart undo each
 * other, so a shift by months is plain addition on the index in between.
 */
#include "engine/state/date_anchor.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/hash_combine.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"
#include "engine/base/text.h"

namespace kestrova::engine {

Json RetirementAnchor::toJson() const {
  Json json = Json::object();
  json["type"] = "retirement";
  json["userId"] = userId;
  if (monthsOffset != 0) json["monthsOffset"] = monthsOffset;
  return json;
}

RetirementAnchor RetirementAnchor::fromJson(const Json& object, std::string_view path) {
  const Json* type = jsonread::find(object, "type");
  if (type == nullptr || !type->is_string()) throw FormatError(fmt::format("{}.type must be a string.", path));
  if (type->get_ref<const std::string&>() != "retirement") {
    throw FormatError(fmt::format("Unknown {}.type \"{}\".", path, type->get_ref<const std::string&>()));
  }

  const Json* userId = jsonread::find(object, "userId");
  // A missing or non-string id becomes empty here, so it ends in the same error as a blank one.
  std::string trimmedId = userId != nullptr && userId->is_string() ? trim(userId->get_ref<const std::string&>()) : "";
  if (trimmedId.empty()) throw FormatError(fmt::format("{}.userId must be a non-empty string.", path));

  RetirementAnchor anchor{std::move(trimmedId)};
  const Json* offset = jsonread::find(object, "monthsOffset");
  // An explicit null counts as absent and leaves the offset at 0.
  if (offset != nullptr && !offset->is_null()) {
    if (!offset->is_number()) throw FormatError(fmt::format("{}.monthsOffset must be numeric.", path));
    const double months = jsonread::toDouble(*offset);
    // Offsets beyond the int64 range are refused like fractions rather than overflowing.
    if (std::trunc(months) != months || months < -0x1p63 || months >= 0x1p63) {
      // NaN would also end here, being unequal to its own truncation. The lower bound is allowed
      // and the upper is not, because int64 holds -2^63 but not 2^63.
      throw FormatError(fmt::format("{}.monthsOffset must be an integer.", path));
    }
    anchor.monthsOffset = toInt64Checked(months);
  }
  return anchor;
}

size_t RetirementAnchor::hash() const {
  const size_t idHash = std::hash<std::string>{}(userId);
  const size_t offsetHash = std::hash<int64_t>{}(monthsOffset);
  return hashCombine(idHash, offsetHash);
}

int64_t calendarMonthIndex(int64_t year, int64_t month) {
  if (month < 1 || month > 12) {
    throw ArgumentError(fmt::format("Invalid argument (month): must be between 1 and 12: {}", month), "month");
  }
  int64_t index = 0;
  // The builtins report overflow instead of wrapping, so a huge year is refused rather than giving
  // a wrong month.
  if (__builtin_mul_overflow(year, 12, &index) || __builtin_add_overflow(index, month - 1, &index)) {
    throw ArgumentError(fmt::format("Invalid argument (year): out of range for a month index: {}", year), "year");
  }
  return index;
}

DateTime calendarMonthStart(int64_t index) {
  // Floor division keeps months before year 0 right: index -1 gives year -1 and remainder 11,
  // hence December.
  return DateTime::utc(floorDiv(index, 12), positiveMod(index, 12) + 1, 1);
}

std::string dateText(const DateTime& date) {
  return fmt::format("{}-{:02}-{:02}", date.year(), date.month(), date.day());
}

}  // namespace kestrova::engine
