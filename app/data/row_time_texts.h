#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/base/date_time.h"

// The texts in which stored rows hold times and days.
namespace kestrova::app {

// The instant in UTC, "2025-03-01T08:15:30.125Z", with three more digits when the
// microseconds are not zero. As text, "…125Z" sorts after the later "…125042Z": lists compare
// these texts through timestampInstant, never as text.
std::string timestampText(const engine::DateTime& time);

// The instant a stored time text names, in microseconds since the epoch (a text without a zone
// read as UTC); none for text that names no time.
std::optional<int64_t> timestampInstant(const std::string& text);

// The UTC calendar day of `date`, "2025-01-01", the year in plain digits.
std::string utcDayText(const engine::DateTime& date);

// The calendar day of `date` in its own fields, local or UTC as the date is, without converting
// it: the day text of today's financial state and its snapshots.
std::string calendarDayText(const engine::DateTime& date);

// UTC midnight of the day in a stored day text: the first three parts between "-" read as
// year, month and day (decimal digits; month 13 rolls into the next year). FormatError when there are fewer than three
// parts or one of them is no integer.
engine::DateTime parseDayText(const std::string& text);

// UTC midnight of the calendar day written in `text` (an ISO-8601 date or date-time; with a
// zone, the day in UTC); none for an absent, blank or unreadable text.
std::optional<engine::DateTime> parseStoredDay(const std::optional<std::string>& text);

}  // namespace kestrova::app
