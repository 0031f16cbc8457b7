/*
 * Converts between the stored history and the text rows of the editor, and derives from them the
 * next year to add and the summary line.
 */
#include "ui/editors/irmaa_history_rows.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/base/numbers.h"

namespace kestrova::ui {

std::vector<IrmaaHistoryRow> irmaaRowsOf(const std::vector<engine::IrmaaMagiHistoryEntry>& history) {
  std::vector<IrmaaHistoryRow> rows;
  for (const engine::IrmaaMagiHistoryEntry& entry : history) {
    rows.push_back({entry.year, QString::number(engine::roundToInt64(entry.magi)), entry.filingStatus});
  }
  return rows;
}

std::vector<engine::IrmaaMagiHistoryEntry> irmaaHistoryOf(const std::vector<IrmaaHistoryRow>& rows) {
  // Strips currency signs, commas and spaces but keeps the minus, so "$185,000" reads as 185000
  // while "-5" stays negative and is refused below instead of becoming 5.
  static const QRegularExpression others(QStringLiteral("[^0-9.\\-]"));
  std::vector<engine::IrmaaMagiHistoryEntry> history;
  std::set<int64_t> years;
  for (const IrmaaHistoryRow& row : rows) {
    bool ok = false;
    const double magi = QString(row.magi).remove(others).toDouble(&ok);
    if (!ok || !std::isfinite(magi) || magi < 0 || years.contains(row.year)) continue;
    years.insert(row.year);
    history.push_back({row.year, magi, row.filingStatus});
  }
  std::stable_sort(history.begin(), history.end(), [](const auto& a, const auto& b) { return a.year < b.year; });
  return history;
}

std::optional<int64_t> nextIrmaaYear(const std::vector<IrmaaHistoryRow>& rows, int64_t planStartYear) {
  for (const int64_t year : {planStartYear - 2, planStartYear - 1}) {
    if (std::none_of(rows.begin(), rows.end(), [year](const auto& row) { return row.year == year; })) return year;
  }
  return std::nullopt;
}

QString irmaaSummary(size_t rows) {
  if (rows == 0) return QStringLiteral("Optional — prior-year MAGI, used for IRMAA in the first two years");
  return QStringLiteral("%1 year%2 recorded").arg(rows).arg(rows == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace kestrova::ui
