#pragma once

#include <string>
#include <vector>

#include "ui/controls/keyed_rows_model.h"
#include "ui/results/net_worth_percentile_rows.h"

namespace kestrova::ui {

// A percentile's line, known by its label: a label names one percentile.
struct NetWorthPercentileLine {
  std::string key;
  NetWorthPercentileRow row;
};

// The final net worth distribution as a table: "Percentile" and "Net worth", a row per
// percentile in the given order. New rows arrive as changes by label (see KeyedRowsModel).
class NetWorthPercentileModel : public KeyedRowsModel<QAbstractTableModel, NetWorthPercentileLine> {
  Q_OBJECT

 public:
  using KeyedRowsModel::KeyedRowsModel;

  void setRows(const std::vector<NetWorthPercentileRow>& rows);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // After every setRows, once its changes are told: the widths may differ.
  void rowsSet();

 private:
  void takeRow(int row, NetWorthPercentileLine& next) override;
};

}  // namespace kestrova::ui
