/*
 * Reads a CSV of dated CPI levels into lookups by exact day and by calendar month. Parsing fills
 * both maps and two lists, then sorts the lists, which the date bounds and the month search rely
 * on. A level lookup returns nothing for a day or month without a row, so a caller can first move
 * a month to a kept one.
 */
#include "engine/simulation/historical_cpi_dataset.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/base/errors.h"
#include "engine/base/text.h"
#include "engine/simulation/historical_csv.h"
#include "engine/state/date_anchor.h"

namespace kestrova::engine {
namespace {

// Empty pieces are kept, so "1//2020" gives three parts. The views point into `text`, which must
// outlive them.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(text.substr(start));
  return parts;
}

DateTime parseCpiDate(const std::string& field) {
  const std::vector<std::string_view> parts = splitAt(field, '/');
  if (parts.size() != 3) throw FormatError("Invalid CPI date format: " + field + " (expected MM/DD/YYYY)");
  const int64_t month = parseCsvInteger(parts[0]);
  const int64_t day = parseCsvInteger(parts[1]);
  const int64_t year = parseCsvInteger(parts[2]);
  return DateTime::utc(year, month, day);
}

}  // namespace

CpiDataset CpiDataset::parse(std::string_view text) {
  const std::vector<std::string_view> lines = splitTextLines(text);
  if (lines.empty()) throw FormatError("CPI CSV file is empty");
  CpiDataset dataset;
  // Starts at 1 because the first line is taken as a header.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string row = trim(lines[i]);
    if (row.empty()) continue;
    const std::vector<std::string> fields = splitCsvLine(row);
    if (fields.size() < 2) continue;
    const DateTime date = parseCpiDate(trim(fields[0]));
    const std::optional<double> level = parseCsvNumber(fields[1]);
    // A row without a readable level is skipped, but its date was parsed first, so a malformed
    // date still throws.
    if (!level) continue;
    dataset.levelByEpochDay[date.epochDay()] = *level;
    dataset.dates.push_back(date);
    const int64_t monthIndex = calendarMonthIndex(date.year(), date.month());
    // A month keeps its first level in file order, while a repeated day takes its last. The
    // emplace result keeps duplicates out of `monthIndices`.
    if (dataset.levelByMonthIndex.emplace(monthIndex, *level).second) dataset.monthIndices.push_back(monthIndex);
  }
  std::ranges::sort(dataset.dates, [](const DateTime& a, const DateTime& b) { return a.isBefore(b); });
  std::ranges::sort(dataset.monthIndices);
  return dataset;
}

std::optional<DateTime> CpiDataset::minDate() const {
  if (dates.empty()) return std::nullopt;
  return dates.front();
}

std::optional<DateTime> CpiDataset::maxDate() const {
  if (dates.empty()) return std::nullopt;
  return dates.back();
}

std::optional<double> CpiDataset::levelOn(const DateTime& date) const {
  const auto found = levelByEpochDay.find(date.epochDay());
  if (found == levelByEpochDay.end()) return std::nullopt;
  return found->second;
}

std::optional<double> CpiDataset::levelForMonthIndex(int64_t monthIndex) const {
  const auto found = levelByMonthIndex.find(monthIndex);
  if (found == levelByMonthIndex.end()) return std::nullopt;
  return found->second;
}

std::optional<int64_t> CpiDataset::findNearestMonthIndex(int64_t monthIndex) const {
  if (monthIndices.empty()) return std::nullopt;
  if (monthIndex <= monthIndices.front()) return monthIndices.front();
  if (monthIndex >= monthIndices.back()) return monthIndices.back();
  // Strictly inside the range, this picks the last kept month at or before the one asked, even if
  // a later one is closer: with 10 and 14 kept, 13 gives 10. The checks above ensure there is an
  // element to step back to.
  return *std::prev(std::ranges::upper_bound(monthIndices, monthIndex));
}

}  // namespace kestrova::engine
