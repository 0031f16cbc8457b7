#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/date_time.h"

namespace kestrova::engine {

// Monthly return series as read from a dataset's financial_performance_data.csv: the header
// "YYYY-MM,<column>,...", then rows of "YYYY-MM" and one value per column. Immutable once read;
// every thread shares it.
struct FinancialPerformanceDataset {
  // Each row's month index (year * 12 + month - 1), ascending; a repeated month stays repeated.
  std::vector<int64_t> monthIndices;
  // Per header column, its values over the months firstMonthIndex() to lastMonthIndex(); a month
  // without a value (no row, an empty or non-numeric field) holds none.
  std::map<std::string, std::vector<std::optional<double>>, std::less<>> seriesByColumn;

  // Reads the file's text. FormatError "Financial performance CSV file is empty" for a text
  // without lines, "Financial performance CSV must start with YYYY-MM header" when the header's
  // first field is not exactly "YYYY-MM", "Invalid date format: <field> (expected YYYY-MM)" for a
  // month that is not two parts, and the integer reader's error for a part that is no integer.
  static FinancialPerformanceDataset parse(std::string_view text);

  bool hasRows() const { return !monthIndices.empty(); }
  // The first and last row's month; only with rows.
  int64_t firstMonthIndex() const { return monthIndices.front(); }
  int64_t lastMonthIndex() const { return monthIndices.back(); }
  // The first day (UTC) of the first and last row's month.
  std::optional<DateTime> minDate() const;
  std::optional<DateTime> maxDate() const;

  // The column's series; nullptr when the header has no such column.
  const std::vector<std::optional<double>>* series(std::string_view column) const;
  // Whether the header has the column and at least one month has a value in it.
  bool hasValues(std::string_view column) const;
};

}  // namespace kestrova::engine
