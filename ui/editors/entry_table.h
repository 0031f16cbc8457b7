#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "ui/controls/hoverable_data_table.h"

class QVBoxLayout;

namespace kestrova::ui {

// Holds the table of a list of entries and replaces it only when its columns or texts change;
// the shown rows always run the actions of the newest rows, which carry the newest entries.
class EntryTable : public QWidget {
  Q_OBJECT

 public:
  explicit EntryTable(QWidget* parent = nullptr);

  void setEntries(std::vector<DataColumn> columns, std::vector<DataRow> rows);
  HoverableDataTable* table() const { return table_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitHeight();
  void runRow(size_t index, std::function<void()> DataRow::*action) const;

  QVBoxLayout* layout_;
  std::vector<QString> columnLabels_;
  std::vector<DataRow> rows_;
  QPointer<HoverableDataTable> table_;
};

}  // namespace kestrova::ui
