#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/date_time.h"

namespace kestrova::engine {

// A monthly consumer price index as read from a dataset's cpi_data.csv: a header line, then rows
// of "MM/DD/YYYY,level". Immutable once read; every thread shares it.
struct CpiDataset {
  // The level of each row's date (UTC midnight), by epoch day; a later row of a date replaces it.
  std::map<int64_t, double> levelByEpochDay;
  // Every row's date, ascending; a repeated date stays repeated.
  std::vector<DateTime> dates;
  // The level of each month index (year * 12 + month - 1), from the month's first row in the file.
  std::unordered_map<int64_t, double> levelByMonthIndex;
  // The months of levelByMonthIndex, ascending.
  std::vector<int64_t> monthIndices;

  // Reads the file's text. Line 1 is skipped unread; blank rows, rows of one field and rows whose
  // level is no number are skipped. FormatError "CPI CSV file is empty" for a text without lines,
  // "Invalid CPI date format: <field> (expected MM/DD/YYYY)" for a date that is not three parts,
  // and the integer reader's error for a part that is no integer.
  static CpiDataset parse(std::string_view text);

  bool hasData() const { return !dates.empty(); }
  std::optional<DateTime> minDate() const;
  std::optional<DateTime> maxDate() const;
  std::optional<double> levelOn(const DateTime& date) const;
  std::optional<double> levelForMonthIndex(int64_t monthIndex) const;
  // A month that has a level: the first one for a month at or before it, the last for a month
  // at or after it, else the latest month not after `monthIndex`. None without data.
  std::optional<int64_t> findNearestMonthIndex(int64_t monthIndex) const;
};

}  // namespace kestrova::engine
