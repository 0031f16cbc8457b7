/*
 * Serves the percentile rows as a two-column table and tells attached views how new rows differ
 * from the old. setRows gives each row its label as key and hands the lines to the inherited
 * changeRows; takeRow then stores the new cells of a line that stays. That matching needs unique
 * labels, so a repeated one leads to a full reset instead.
 */
#include "ui/results/net_worth_percentile_model.h"

namespace kestrova::ui {
namespace {

constexpr int percentileColumn = 0;
constexpr int netWorthColumn = 1;

std::vector<NetWorthPercentileLine> linesOf(const std::vector<NetWorthPercentileRow>& rows) {
  std::vector<NetWorthPercentileLine> lines;
  lines.reserve(rows.size());
  for (const NetWorthPercentileRow& row : rows) lines.push_back({row.percentile.toStdString(), row});
  return lines;
}

const QString& textOf(const NetWorthPercentileRow& row, int column) {
  return column == percentileColumn ? row.percentile : row.netWorth;
}

// The label stands left, the amount right.
Qt::Alignment alignmentOf(int column) {
  return (column == percentileColumn ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

}  // namespace

void NetWorthPercentileModel::setRows(const std::vector<NetWorthPercentileRow>& rows) {
  std::vector<NetWorthPercentileLine> next = linesOf(rows);
  // Both sides are checked, as a repeated label among the old rows makes a match by key just as
  // ambiguous. A reset costs the views their selection and current cell.
  if (keysRepeat(next) || keysRepeat(rows_)) {
    beginResetModel();
    rows_ = std::move(next);
    endResetModel();
  } else {
    changeRows(std::move(next));
  }
  emit rowsSet();
}

// The cells are compared before the move overwrites the old ones, and equal cells send no signal.
void NetWorthPercentileModel::takeRow(int row, NetWorthPercentileLine& next) {
  NetWorthPercentileRow& current = rows_[static_cast<size_t>(row)].row;
  const bool percentileDiffers = current.percentile != next.row.percentile;
  const bool netWorthDiffers = current.netWorth != next.row.netWorth;
  current = std::move(next.row);
  if (!percentileDiffers && !netWorthDiffers) return;
  // The range runs from the first differing column to the last: 1 to 1 when only the net worth
  // differs, 0 to 1 when both do.
  emit dataChanged(index(row, percentileDiffers ? percentileColumn : netWorthColumn),
                   index(row, netWorthDiffers ? netWorthColumn : percentileColumn));
}

// A cell has no children, so a valid parent has no columns.
int NetWorthPercentileModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant NetWorthPercentileModel::data(const QModelIndex& index, int role) const {
  // Turns away invalid and out-of-range indexes before the row is used to reach into rows_.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  switch (role) {
    case Qt::DisplayRole: return textOf(rows_[static_cast<size_t>(index.row())].row, index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(index.column()));
    default: return {};
  }
}

QVariant NetWorthPercentileModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
      return section == percentileColumn ? QStringLiteral("Percentile") : QStringLiteral("Net worth");
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(section));
    default: return {};
  }
}

}  // namespace kestrova::ui
