#include "ui/results/projection_table_model.h"

#include "ui/text/plain_text.h"

namespace kestrova::ui {
namespace {

Qt::Alignment alignmentOf(const ProjectionColumnRender& column) {
  return (column.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

}  // namespace

ProjectionTableModel::ProjectionTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ProjectionTableModel::setColumns(ProjectionColumns columns) {
  beginResetModel();
  columns_ = std::move(columns);
  endResetModel();
}

int ProjectionTableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || columns_.columns.empty()) return 0;
  return static_cast<int>(columns_.columns.front().cells.size());
}

int ProjectionTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.columns.size());
}

QVariant ProjectionTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto& column = columns_.columns.at(static_cast<size_t>(index.column()));
  if (static_cast<size_t>(index.row()) >= column.cells.size()) return {};
  const ProjectionCell& cell = column.cells[static_cast<size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(cell.text);
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(column));
    case DeltaRole: return cell.delta ? QVariant(QString::fromStdString(*cell.delta)) : QVariant();
    case AccentRole: return static_cast<int>(cell.accent);
    case DeltaAccentRole: return static_cast<int>(cell.deltaAccent);
    case WeightRole: return cell.weight ? QVariant(*cell.weight) : QVariant();
    case FrozenRole: return column.frozen;
    default: return {};
  }
}

QVariant ProjectionTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const auto& column = columns_.columns[static_cast<size_t>(section)];
  switch (role) {
    case Qt::DisplayRole: return QString::fromStdString(column.header);
    case Qt::ToolTipRole: return plainToolTip(QString::fromStdString(column.tooltip));
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(column));
    case FrozenRole: return column.frozen;
    default: return {};
  }
}

}  // namespace kestrova::ui
