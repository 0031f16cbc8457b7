#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/civil_days.h"

namespace kestrova::engine {

// An instant with microsecond resolution and a flag telling whether it is read in UTC or in the
// machine's local time. Built from calendar components, overflowing or zero components
// normalise (month 13 is January of the next year, day 0 the last day of the previous month);
// components read back are always in range. Equality needs the same instant and the same flag;
// ordering (isBefore, isAfter, compareTo) looks at the instant only.
class DateTime {
 public:
  using Duration = std::chrono::microseconds;

  static constexpr int64_t microsecondsPerMillisecond = 1'000;
  static constexpr int64_t microsecondsPerSecond = 1'000'000;
  static constexpr int64_t microsecondsPerDay = 86'400'000'000;
  // The first and last calendar years whose 31 December lies in the representable range
  // (100,000,000 days either side of the epoch).
  static constexpr int64_t firstYearEndYear = -271821;
  static constexpr int64_t lastYearEndYear = 275759;

  static DateTime utc(int64_t year, int64_t month = 1, int64_t day = 1, int64_t hour = 0, int64_t minute = 0,
                      int64_t second = 0, int64_t millisecond = 0, int64_t microsecond = 0);
  static DateTime local(int64_t year, int64_t month = 1, int64_t day = 1, int64_t hour = 0, int64_t minute = 0,
                        int64_t second = 0, int64_t millisecond = 0, int64_t microsecond = 0);
  static DateTime fromMicrosecondsSinceEpoch(int64_t microseconds, bool isUtc);
  // `microsecondOfDay` after UTC midnight of the day `epochDay` days after 1970-01-01.
  static DateTime utcOfEpochDay(int64_t epochDay, int64_t microsecondOfDay = 0);
  static DateTime fromMillisecondsSinceEpoch(int64_t milliseconds, bool isUtc);
  static DateTime now();

  // Reads ISO-8601 text such as "2031-03-31T23:59:59.555Z", "2031-03-31 12:00+02:00",
  // "20310331" or "2031-03-31". Text with "Z" or an offset gives a UTC value, text without
  // gives a local one, or with ZonelessAs::utcToTheMillisecond the written fields as UTC
  // without the digits below the millisecond. Throws FormatError("Invalid date format: <text>")
  // on anything else.
  enum class ZonelessAs { local, utcToTheMillisecond };
  static DateTime parse(std::string_view text, ZonelessAs zoneless = ZonelessAs::local);

  int64_t microsecondsSinceEpoch() const { return microseconds_; }
  // Whole milliseconds, rounded towards the past.
  int64_t millisecondsSinceEpoch() const;
  bool isUtc() const { return isUtc_; }
  DateTime toUtc() const { return {microseconds_, true}; }
  DateTime toLocal() const { return {microseconds_, false}; }

  // Year, month and day at once, for callers that need more than one of them.
  civil::Date calendarDate() const {
    return isUtc_ ? civil::dateFromDays(civil::floorDivPositive(microseconds_, microsecondsPerDay)) : localDate();
  }
  int64_t year() const { return calendarDate().year; }
  int64_t month() const { return calendarDate().month; }
  int64_t day() const { return calendarDate().day; }
  int64_t hour() const { return fields().hour; }
  int64_t minute() const { return fields().minute; }
  int64_t second() const { return fields().second; }
  int64_t millisecond() const;
  int64_t microsecond() const;
  // 1 for Monday to 7 for Sunday.
  int64_t weekday() const { return fields().weekday; }

  // Days since 1970-01-01 of this value's calendar date, and microseconds since the start of
  // that day, both read in the value's own zone.
  int64_t epochDay() const;
  int64_t microsecondOfDay() const;

  DateTime add(Duration duration) const;
  DateTime subtract(Duration duration) const { return add(-duration); }
  // this minus other.
  Duration difference(const DateTime& other) const { return Duration(microseconds_ - other.microseconds_); }

  bool isBefore(const DateTime& other) const { return microseconds_ < other.microseconds_; }
  bool isAfter(const DateTime& other) const { return microseconds_ > other.microseconds_; }
  bool isAtSameMomentAs(const DateTime& other) const { return microseconds_ == other.microseconds_; }
  int compareTo(const DateTime& other) const {
    return microseconds_ < other.microseconds_ ? -1 : (microseconds_ > other.microseconds_ ? 1 : 0);
  }
  bool operator==(const DateTime& other) const = default;

  // "2031-03-31T23:59:59.555Z"; three more digits when the microseconds are not zero; no "Z"
  // for a local value.
  std::string toIso8601String() const;

 private:
  struct Fields {
    int64_t year, month, day, hour, minute, second, weekday;
  };

  DateTime(int64_t microseconds, bool isUtc);
  Fields fields() const;
  civil::Date localDate() const;

  int64_t microseconds_;
  bool isUtc_;
};

}  // namespace kestrova::engine
