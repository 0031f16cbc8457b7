#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/plan/irmaa_magi_history_entry.h"

// The IRMAA history editor's rows and the history they make. Pure.
namespace kestrova::ui {

struct IrmaaHistoryRow {
  int64_t year = 0;
  // As typed; the stored MAGI to whole dollars when read.
  QString magi;
  engine::TaxFilingStatus filingStatus = engine::TaxFilingStatus::single;

  bool operator==(const IrmaaHistoryRow&) const = default;
};

std::vector<IrmaaHistoryRow> irmaaRowsOf(const std::vector<engine::IrmaaMagiHistoryEntry>& history);

// An entry per row whose MAGI reads as a finite number of 0 or more, the first row of a year
// winning, in year order.
std::vector<engine::IrmaaMagiHistoryEntry> irmaaHistoryOf(const std::vector<IrmaaHistoryRow>& rows);

// The first of the plan's two prior tax years that has no row; none when both have one.
std::optional<int64_t> nextIrmaaYear(const std::vector<IrmaaHistoryRow>& rows, int64_t planStartYear);

// "1 year recorded", "2 years recorded", or the hint that the history is optional.
QString irmaaSummary(size_t rows);

}  // namespace kestrova::ui
