#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include "ui/results/projection_columns.h"

namespace kestrova::ui {

// The rendered columns as one table model, read by the frozen and the scrolling part alike.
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

 private:
  ProjectionColumns columns_;
};

}  // namespace kestrova::ui
