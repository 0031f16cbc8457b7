#include "engine/base/date_time.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <ctime>
#include <optional>

#include <fmt/format.h>

#include "engine/base/civil_days.h"
#include "engine/base/errors.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// Wide enough that no sum of calendar components can overflow before the range check.
__extension__ typedef __int128 WideInt;

// The representable range: 100,000,000 days either side of the epoch.
constexpr int64_t maxMicroseconds = 8'640'000'000'000'000'000;
// Years far beyond the range are refused before any arithmetic can overflow.
constexpr int64_t maxYearMagnitude = 1'000'000;

[[noreturn]] void throwOutOfRange() {
  throw RangeError("DateTime is outside valid range");
}

int64_t checkedMicroseconds(WideInt value) {
  if (value > maxMicroseconds || value < -maxMicroseconds) throwOutOfRange();
  return static_cast<int64_t>(value);
}

int toIntChecked(int64_t value) {
  if (value > INT_MAX || value < INT_MIN) throwOutOfRange();
  return static_cast<int>(value);
}

// Year and month with the month brought into 1..12.
civil::Date normaliseMonth(int64_t year, int64_t month) {
  if (year > maxYearMagnitude || year < -maxYearMagnitude || month > 12 * maxYearMagnitude ||
      month < -12 * maxYearMagnitude) {
    throwOutOfRange();
  }
  return {year + floorDiv(month - 1, 12), positiveMod(month - 1, 12) + 1, 1};
}

std::string yearText(int64_t year) {
  if (year >= 0 && year <= 9999) return fmt::format("{:04}", year);
  if (year < 0 && year >= -9999) return fmt::format("-{:04}", -year);
  return fmt::format("{}{:06}", year < 0 ? "-" : "+", year < 0 ? -year : year);
}

// A small cursor over ISO-8601 text.
class IsoReader {
 public:
  explicit IsoReader(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  size_t digitsAhead() const {
    size_t n = 0;
    while (pos_ + n < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + n]))) ++n;
    return n;
  }
  std::optional<int64_t> number(size_t count) {
    if (digitsAhead() < count) return std::nullopt;
    int64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value * 10 + (text_[pos_++] - '0');
    return value;
  }
  std::string_view digits() {
    const size_t n = digitsAhead();
    auto result = text_.substr(pos_, n);
    pos_ += n;
    return result;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

DateTime::DateTime(int64_t microseconds, bool isUtc) : microseconds_(microseconds), isUtc_(isUtc) {}

DateTime DateTime::utc(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                       int64_t millisecond, int64_t microsecond) {
  const auto start = normaliseMonth(year, month);
  WideInt value = civil::daysFromDate(start.year, start.month, 1);
  value += static_cast<WideInt>(day) - 1;
  value = value * 24 + hour;
  value = value * 60 + minute;
  value = value * 60 + second;
  value = value * 1000 + millisecond;
  value = value * 1000 + microsecond;
  return {checkedMicroseconds(value), true};
}

DateTime DateTime::local(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                         int64_t millisecond, int64_t microsecond) {
  const auto start = normaliseMonth(year, month);
  std::tm parts{};
  parts.tm_year = toIntChecked(start.year - 1900);
  parts.tm_mon = toIntChecked(start.month - 1);
  parts.tm_mday = toIntChecked(day);
  parts.tm_hour = toIntChecked(hour);
  parts.tm_min = toIntChecked(minute);
  parts.tm_sec = toIntChecked(second);
  parts.tm_isdst = -1;
  errno = 0;
  const std::time_t seconds = std::mktime(&parts);
  if (seconds == static_cast<std::time_t>(-1) && errno != 0) throwOutOfRange();
  WideInt value = static_cast<WideInt>(seconds) * microsecondsPerSecond;
  value += static_cast<WideInt>(millisecond) * microsecondsPerMillisecond + microsecond;
  return {checkedMicroseconds(value), false};
}

DateTime DateTime::fromMicrosecondsSinceEpoch(int64_t microseconds, bool isUtc) {
  return {checkedMicroseconds(microseconds), isUtc};
}

DateTime DateTime::utcOfEpochDay(int64_t epochDay, int64_t microsecondOfDay) {
  return {checkedMicroseconds(static_cast<WideInt>(epochDay) * microsecondsPerDay + microsecondOfDay), true};
}

DateTime DateTime::fromMillisecondsSinceEpoch(int64_t milliseconds, bool isUtc) {
  return {checkedMicroseconds(static_cast<WideInt>(milliseconds) * microsecondsPerMillisecond), isUtc};
}

DateTime DateTime::now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return {std::chrono::duration_cast<Duration>(since).count(), false};
}

int64_t DateTime::millisecondsSinceEpoch() const {
  return floorDiv(microseconds_, microsecondsPerMillisecond);
}

int64_t DateTime::millisecond() const {
  return positiveMod(microseconds_, microsecondsPerSecond) / microsecondsPerMillisecond;
}

int64_t DateTime::microsecond() const {
  return positiveMod(microseconds_, microsecondsPerMillisecond);
}

DateTime::Fields DateTime::fields() const {
  const int64_t seconds = floorDiv(microseconds_, microsecondsPerSecond);
  if (!isUtc_) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (localtime_r(&time, &parts) == nullptr) throwOutOfRange();
    return {parts.tm_year + 1900LL,
            parts.tm_mon + 1LL,
            parts.tm_mday,
            parts.tm_hour,
            parts.tm_min,
            parts.tm_sec,
            parts.tm_wday == 0 ? 7 : parts.tm_wday};
  }
  const int64_t days = civil::floorDivPositive(seconds, 86'400);
  const int64_t secondOfDay = seconds - days * 86'400;
  const auto date = civil::dateFromDays(days);
  // 1970-01-01 was a Thursday (4).
  const int64_t weekday = positiveMod(days + 3, 7) + 1;
  return {date.year, date.month, date.day, secondOfDay / 3600, (secondOfDay / 60) % 60, secondOfDay % 60, weekday};
}

civil::Date DateTime::localDate() const {
  const Fields local = fields();
  return {local.year, local.month, local.day};
}

int64_t DateTime::epochDay() const {
  if (isUtc_) return civil::floorDivPositive(microseconds_, microsecondsPerDay);
  const Fields local = fields();
  return civil::daysFromDate(local.year, local.month, local.day);
}

int64_t DateTime::microsecondOfDay() const {
  if (isUtc_) return microseconds_ - civil::floorDivPositive(microseconds_, microsecondsPerDay) * microsecondsPerDay;
  const Fields local = fields();
  return ((local.hour * 60 + local.minute) * 60 + local.second) * microsecondsPerSecond +
         positiveMod(microseconds_, microsecondsPerSecond);
}

DateTime DateTime::add(Duration duration) const {
  return {checkedMicroseconds(static_cast<WideInt>(microseconds_) + duration.count()), isUtc_};
}

std::string DateTime::toIso8601String() const {
  const auto f = fields();
  std::string text = fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}", yearText(f.year), f.month, f.day, f.hour,
                                 f.minute, f.second, millisecond());
  if (microsecond() != 0) text += fmt::format("{:03}", microsecond());
  if (isUtc_) text += 'Z';
  return text;
}

DateTime DateTime::parse(std::string_view text, ZonelessAs zoneless) {
  const auto fail = [&]() -> DateTime { throw FormatError(fmt::format("Invalid date format: {}", text)); };
  IsoReader in(text);

  int64_t sign = 1;
  if (in.take('-')) {
    sign = -1;
  } else {
    in.take('+');
  }
  const size_t yearDigits = in.digitsAhead();
  // A compact date (20310331) has exactly eight digits; otherwise the year takes four to six.
  const size_t yearLength = yearDigits == 8 ? 4 : yearDigits;
  if (yearLength < 4 || yearLength > 6) return fail();
  const int64_t year = sign * *in.number(yearLength);
  const bool dashed = in.take('-');
  const auto month = in.number(2);
  if (dashed && !in.take('-')) return fail();
  const auto day = in.number(2);
  if (!month || !day) return fail();

  int64_t hour = 0, minute = 0, second = 0, micro = 0;
  std::optional<int64_t> offsetMinutes;
  if (in.take('T') || in.take(' ')) {
    const auto h = in.number(2);
    if (!h) return fail();
    hour = *h;
    const bool colon = in.take(':');
    if (in.digitsAhead() >= 2) {
      minute = *in.number(2);
      const bool secondColon = in.take(':');
      if (in.digitsAhead() >= 2) {
        second = *in.number(2);
        if (in.take('.') || in.take(',')) {
          const auto fraction = in.digits();
          if (fraction.empty()) return fail();
          for (size_t i = 0; i < 6; ++i) micro = micro * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
        }
      } else if (secondColon) {
        return fail();
      }
    } else if (colon) {
      return fail();
    }
    in.take(' ');
    if (in.take('Z') || in.take('z')) {
      offsetMinutes = 0;
    } else if (in.peek() == '+' || in.peek() == '-') {
      const int64_t offsetSign = in.take('-') ? -1 : (in.take('+'), 1);
      const auto offsetHours = in.number(2);
      if (!offsetHours) return fail();
      in.take(':');
      const int64_t extra = in.digitsAhead() >= 2 ? *in.number(2) : 0;
      offsetMinutes = offsetSign * (*offsetHours * 60 + extra);
    }
  }
  if (!in.atEnd()) return fail();

  const auto lastDay = DateTime::utc(year, *month + 1, 0).day();
  if (*month < 1 || *month > 12 || *day < 1 || *day > lastDay || hour > 23 || minute > 59 || second > 59) {
    return fail();
  }
  if (!offsetMinutes) {
    return zoneless == ZonelessAs::local ? local(year, *month, *day, hour, minute, second, 0, micro)
                                         : utc(year, *month, *day, hour, minute, second, micro / 1000);
  }
  return utc(year, *month, *day, hour, minute - *offsetMinutes, second, 0, micro);
}

}  // namespace kestrova::engine
