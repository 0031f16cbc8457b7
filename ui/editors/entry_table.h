#pragma once

#include <QWidget>
#include <vector>

#include "ui/controls/hoverable_data_table.h"

namespace kestrova::ui {

// Holds the table of a list of entries, as tall as its rows. The table is built once: new
// entries change its rows in place, and the shown rows run the actions of the newest entries.
class EntryTable : public QWidget {
  Q_OBJECT

 public:
  explicit EntryTable(QWidget* parent = nullptr);

  void setEntries(std::vector<DataColumn> columns, std::vector<DataRow> rows);
  HoverableDataTable* table() const { return table_; }

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitHeight();

  HoverableDataTable* table_;
};

}  // namespace kestrova::ui
