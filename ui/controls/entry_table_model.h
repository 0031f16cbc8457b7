#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "ui/controls/data_table_content.h"
#include "ui/controls/keyed_rows_model.h"

namespace kestrova::ui {

// The entries of a list as a table: a row per entry with its data columns, then the column of
// the row's actions and a filler. New rows arrive as changes by their keys; other columns, or
// keys that repeat, reset it.
class EntryTableModel : public KeyedRowsModel<QAbstractTableModel, DataRow> {
  Q_OBJECT

 public:
  explicit EntryTableModel(QObject* parent = nullptr);

  void setEntries(std::vector<DataColumn> columns, std::vector<DataRow> rows);
  const std::vector<DataColumn>& dataColumns() const { return columns_; }
  int actionsColumn() const { return static_cast<int>(columns_.size()); }
  // The row's entry as last set: its actions are the newest ones.
  const DataRow& entry(int row) const { return rows_.at(static_cast<size_t>(row)); }

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // After every setEntries, once its changes are told: the widths and heights may differ.
  void entriesSet();

 private:
  QVariant alignment(int column) const;
  void takeRow(int row, DataRow& next) override;

  std::vector<DataColumn> columns_;
};

}  // namespace kestrova::ui
