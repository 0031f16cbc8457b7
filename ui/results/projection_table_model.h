#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include "ui/results/projection_columns.h"

namespace kestrova::ui {

// The rendered columns as one table model, read by the frozen and the scrolling part alike. A new
// set of columns arrives as changes, so that the views keep their place: rows added or removed at
// the end, columns added or removed where they stand, then the headers and cells that differ.
// Only a table without columns before or after, or with no column in common, is reset.
class ProjectionTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Role { DeltaRole = Qt::UserRole + 1, AccentRole, DeltaAccentRole, WeightRole, FrozenRole };

  explicit ProjectionTableModel(QObject* parent = nullptr);

  void setColumns(ProjectionColumns columns);
  const ProjectionColumns& columns() const { return columns_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // After every setColumns, once its changes are told: the widths and heights may differ.
  void columnsSet();

 private:
  void resizeRows(size_t rows);
  void removeColumnsMissingFrom(const ProjectionColumns& next);
  void insertColumnsNewIn(const ProjectionColumns& next);
  void takeChangedHeadersAndCells(ProjectionColumns& next);

  ProjectionColumns columns_;
};

}  // namespace kestrova::ui
