#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "ui/controls/keyed_rows_model.h"
#include "ui/results/plan_comparison_cells.h"

namespace kestrova::ui {

// A plan's line: its id and every cell it can show, the success rate's among them.
struct PlanComparisonLine {
  std::string key;
  std::vector<PlanComparisonCell> cells;
};

// The comparison's lines as a table, a row per plan in the given order. New rows arrive as
// changes by plan id (see KeyedRowsModel); the success rate's column is inserted or removed
// where it stands, and another money mode changes the net worth's heading.
class PlanComparisonModel : public KeyedRowsModel<QAbstractTableModel, PlanComparisonLine> {
  Q_OBJECT

 public:
  // PlaceholderRole: whether a cell words a missing value; its text is drawn muted.
  enum Role { PlaceholderRole = Qt::UserRole + 1 };

  explicit PlanComparisonModel(QObject* parent = nullptr);

  void setRows(const std::vector<PlanComparisonRow>& rows, app::MoneyDisplayMode mode);
  const std::string& planId(int row) const { return rows_.at(static_cast<size_t>(row)).key; }

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // After every setRows, once its changes are told: the heights may differ.
  void rowsSet();

 private:
  void takeRow(int row, PlanComparisonLine& next) override;
  void showSuccessRate(bool shown);
  // The cell of a line that a column shows.
  size_t cellOf(int column) const;

  app::MoneyDisplayMode mode_ = app::MoneyDisplayMode::futureMoney;
  bool showsSuccessRate_ = false;
};

}  // namespace kestrova::ui
