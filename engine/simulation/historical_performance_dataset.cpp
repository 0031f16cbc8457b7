/*
 * Turns CSV text into one monthly series per header column, with empty slots for months without a
 * value. parse reads all rows first, because the span of months that sizes the series is known
 * only after sorting them, and then fills the slots. Rows may come in any order. A slot's position
 * is its month index minus firstMonthIndex(), which readers of a series have to apply too.
 */
#include "engine/simulation/historical_performance_dataset.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/base/text.h"
#include "engine/simulation/historical_csv.h"
#include "engine/state/date_anchor.h"

namespace kestrova::engine {
namespace {

struct PerformanceRow {
  int64_t monthIndex;
  std::vector<std::optional<double>> values;  // by header column
};

int64_t parseMonthIndex(const std::string& field) {
  const size_t dash = field.find('-');
  // Exactly one dash is accepted, so both "200001" and "2000-01-15" are refused.
  if (dash == std::string::npos || field.find('-', dash + 1) != std::string::npos) {
    throw FormatError("Invalid date format: " + field + " (expected YYYY-MM)");
  }
  const DateTime month = DateTime::utc(parseCsvInteger(std::string_view(field).substr(0, dash)),
                                       parseCsvInteger(std::string_view(field).substr(dash + 1)));
  return calendarMonthIndex(month.year(), month.month());
}

PerformanceRow parseRow(const std::string& line, size_t columnCount) {
  const std::vector<std::string> fields = splitCsvLine(line);
  PerformanceRow row{parseMonthIndex(fields[0]), std::vector<std::optional<double>>(columnCount)};
  // Field 0 is the month, so column c reads field c + 1. A short row leaves its remaining columns
  // empty, and fields beyond the header are ignored.
  for (size_t column = 0; column < columnCount && column + 1 < fields.size(); ++column) {
    row.values[column] = parseCsvNumber(fields[column + 1]);
  }
  return row;
}

}  // namespace

FinancialPerformanceDataset FinancialPerformanceDataset::parse(std::string_view text) {
  const std::vector<std::string_view> lines = splitTextLines(text);
  if (lines.empty()) throw FormatError("Financial performance CSV file is empty");
  const std::vector<std::string> header = splitCsvLine(lines.front());
  if (header.front() != "YYYY-MM") throw FormatError("Financial performance CSV must start with YYYY-MM header");
  const std::vector<std::string> columns(header.begin() + 1, header.end());

  std::vector<PerformanceRow> rows;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string line = trim(lines[i]);
    if (!line.empty()) rows.push_back(parseRow(line, columns.size()));
  }

  FinancialPerformanceDataset dataset;
  for (const PerformanceRow& row : rows) dataset.monthIndices.push_back(row.monthIndex);
  std::ranges::sort(dataset.monthIndices);
  // Rows for 2000-01 and 2000-04 alone give 24003 - 24000 + 1 = 4 slots, two of them empty.
  // Without rows the first and last month must not be read.
  const size_t monthCount = rows.empty() ? 0 : dataset.lastMonthIndex() - dataset.firstMonthIndex() + 1;
  // A name repeated in the header gets one series; both columns write to it, and within a row the
  // later one wins.
  for (const std::string& column : columns) dataset.seriesByColumn.try_emplace(column, monthCount);
  // In file order, so a later row of the same month replaces the values it has.
  for (const PerformanceRow& row : rows) {
    for (size_t column = 0; column < columns.size(); ++column) {
      // A blank does not erase: if a month has 0.5 in one row and an empty field in a later one,
      // 0.5 stays.
      if (!row.values[column]) continue;
      dataset.seriesByColumn[columns[column]][row.monthIndex - dataset.firstMonthIndex()] = row.values[column];
    }
  }
  return dataset;
}

std::optional<DateTime> FinancialPerformanceDataset::minDate() const {
  // Without rows there is no first month to read, so the answer is no date.
  if (!hasRows()) return std::nullopt;
  return calendarMonthStart(firstMonthIndex());
}

std::optional<DateTime> FinancialPerformanceDataset::maxDate() const {
  if (!hasRows()) return std::nullopt;
  return calendarMonthStart(lastMonthIndex());
}

// The pointer leads into the map, so it is valid only as long as the dataset lives.
const std::vector<std::optional<double>>* FinancialPerformanceDataset::series(std::string_view column) const {
  const auto found = seriesByColumn.find(column);
  return found == seriesByColumn.end() ? nullptr : &found->second;
}

// A column can exist with nothing but empty slots, which a check for its series alone would not
// show.
bool FinancialPerformanceDataset::hasValues(std::string_view column) const {
  const std::vector<std::optional<double>>* values = series(column);
  return values != nullptr &&
         std::ranges::any_of(*values, [](const std::optional<double>& v) { return v.has_value(); });
}

}  // namespace kestrova::engine
