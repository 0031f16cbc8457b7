#pragma once

#include <QColor>
#include <QTableView>
#include <vector>

#include "ui/controls/entry_table_model.h"

class QMenu;

namespace kestrova::ui {

// A read-only table of entries: click a row to edit it; its "Actions" menu offers "Edit" and
// "Delete". After the data columns come the menu's column and a filler taking the rest. New
// entries change the rows in place, so focus, the current cell and the scroll stay.
class HoverableDataTable : public QTableView {
  Q_OBJECT

 public:
  HoverableDataTable(std::vector<DataColumn> columns, std::vector<DataRow> rows, const QColor& hoverTint,
                     QWidget* parent = nullptr);

  void setEntries(std::vector<DataColumn> columns, std::vector<DataRow> rows);
  void setHoverTint(const QColor& tint);
  // The menu of the row's actions button, built when it is pressed.
  QMenu* actionsMenu(int row);
  int hoveredRow() const { return hoveredRow_; }
  int dataColumnCount() const { return model_.actionsColumn(); }

 protected:
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void addActionsButtons(int first, int last);
  void nameActionsButtons(int first, int last, bool named);
  void refit();
  void fitColumns();

  // The data columns' widths for their texts, and as shown.
  std::vector<int> textWidths_;
  std::vector<int> shownWidths_;
  EntryTableModel model_;
  QColor hoverTint_;
  int hoveredRow_ = -1;
};

}  // namespace kestrova::ui
