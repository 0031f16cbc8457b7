#pragma once

#include <QColor>
#include <QStandardItemModel>
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace kestrova::ui {

struct DataColumn {
  QString label;
  // The column's largest width; its cells then stay on one line, cut with an ellipsis.
  std::optional<int> width;
  // Money and rates, right-aligned so their digits line up.
  bool figures = false;
};

struct DataRow {
  std::vector<QString> cells;
  std::function<void()> onEdit;
  std::function<void()> onDelete;
};

// A read-only table of entries: click a row to edit it; its "Actions" menu offers "Edit" and
// "Delete". After the data columns come the menu's column and a filler taking the rest.
class HoverableDataTable : public QTableView {
  Q_OBJECT

 public:
  HoverableDataTable(std::vector<DataColumn> columns, std::vector<DataRow> rows, const QColor& hoverTint,
                     QWidget* parent = nullptr);

  // The menu of the row's actions button, built when it is pressed.
  QMenu* actionsMenu(int row);
  int hoveredRow() const { return hoveredRow_; }
  int dataColumnCount() const { return static_cast<int>(columns_.size()); }

 protected:
  bool viewportEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitColumns();

  std::vector<DataColumn> columns_;
  // The data columns' widths for their texts, and as shown.
  std::vector<int> textWidths_;
  std::vector<int> shownWidths_;
  std::vector<DataRow> rows_;
  QStandardItemModel model_;
  int hoveredRow_ = -1;
};

}  // namespace kestrova::ui
