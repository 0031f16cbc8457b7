#include "app/data/row_time_texts.h"

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/text.h"

namespace kestrova::app {

using engine::DateTime;

std::string timestampText(const DateTime& time) { return time.toUtc().toIso8601String(); }

std::string utcDayText(const DateTime& date) {
  const auto day = date.toUtc().calendarDate();
  return fmt::format("{}-{:02}-{:02}", day.year, day.month, day.day);
}

std::optional<DateTime> parseStoredDay(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string trimmed = engine::trim(*text);
  if (trimmed.empty()) return std::nullopt;
  // Text that is no date, or a date out of range, names no day.
  try {
    // A zoneless text names its day by its own fields, whatever the machine's zone.
    const auto day = DateTime::parse(trimmed, DateTime::ZonelessAs::utcToTheMillisecond).toUtc().calendarDate();
    return DateTime::utc(day.year, day.month, day.day);
  } catch (const engine::KestrovaError&) {
    return std::nullopt;
  }
}

}  // namespace kestrova::app
