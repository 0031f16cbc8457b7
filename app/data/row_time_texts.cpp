/*
 * Converts between engine date-times and the texts of stored rows, for instants and for calendar
 * days. The UTC day writer converts first and then shares the formatter that prints a date's own
 * fields. The readers fail in two ways: those returning an optional catch the engine's errors and
 * give none, while parseDayText throws.
 */
#include "app/data/row_time_texts.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/base/text.h"

namespace kestrova::app {

using engine::DateTime;

std::string timestampText(const DateTime& time) {
  return time.toUtc().toIso8601String();
}

std::optional<int64_t> timestampInstant(const std::string& text) {
  try {
    return DateTime::parse(text, DateTime::ZonelessAs::utcToTheMillisecond).microsecondsSinceEpoch();
  } catch (const engine::KestrovaError&) {
    return std::nullopt;
  }
}

std::string utcDayText(const DateTime& date) {
  return calendarDayText(date.toUtc());
}

std::string calendarDayText(const DateTime& date) {
  const auto day = date.calendarDate();
  return fmt::format("{}-{:02}-{:02}", day.year, day.month, day.day);
}

DateTime parseDayText(const std::string& text) {
  std::array<int64_t, 3> fields{};
  std::string_view rest = text;
  for (int64_t& field : fields) {
    const std::string_view part = rest.substr(0, rest.find('-'));
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), field);
    // from_chars stops at the first character that is no digit, so "01T00:00" is refused for not
    // being read to its end. The empty check catches a leading dash and a missing third part.
    if (part.empty() || error != std::errc() || end != part.data() + part.size()) {
      throw engine::FormatError(fmt::format("Invalid day text: {}", text));
    }
    // Drops the part and its dash. The last part may have no dash after it, and min keeps the
    // removal inside the text.
    rest.remove_prefix(std::min(rest.size(), part.size() + 1));
  }
  return DateTime::utc(fields[0], fields[1], fields[2]);
}

std::optional<DateTime> parseStoredDay(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string trimmed = engine::trim(*text);
  if (trimmed.empty()) return std::nullopt;
  // Text that is no date, or a date out of range, names no day.
  try {
    // A zoneless text names its day by its own fields, whatever the machine's zone.
    const auto day = DateTime::parse(trimmed, DateTime::ZonelessAs::utcToTheMillisecond).toUtc().calendarDate();
    // Building the date anew drops the time of day: 22:45 on 30 June becomes midnight of 30 June.
    return DateTime::utc(day.year, day.month, day.day);
  } catch (const engine::KestrovaError&) {
    return std::nullopt;
  }
}

}  // namespace kestrova::app
