#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/controls/app_card.h"
#include "ui/controls/hoverable_data_table.h"

class QPushButton;
class QVBoxLayout;

namespace kestrova::ui {

class EntryTable;

// A titled card listing entries of one kind in a table, each row with "Edit" and "Delete", and
// an outlined "+ Add" button. Without entries it is one compact line: the title, "No entries
// yet" and "+ Add". Built once: new rows change the shown table row by row, and the "+ Add"
// button stays the same.
class AccountCard : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QString title;
    std::vector<DataColumn> columns;
    std::function<void()> onAdd;
    // The card's key; its "+ Add" button has the key followed by "-add".
    QString key;
  };

  explicit AccountCard(Options options, QWidget* parent = nullptr);

  void setRows(std::vector<DataRow> rows);
  QPushButton* addButton() const { return add_; }
  AppCard* card() const { return card_; }
  // The table of the entries; null without entries.
  HoverableDataTable* table() const;

 private:
  void rebuildCard(bool withTable);

  Options options_;
  QVBoxLayout* layout_;
  QPushButton* add_;
  QPointer<AppCard> card_;
  QPointer<EntryTable> entries_;
};

// One row per item, in order: the cells `rowCells` gives, the actions bound to the item, keyed by
// what `rowKey` gives.
template <typename T>
std::vector<DataRow> accountCardRows(const std::vector<T>& items, const std::function<std::string(const T&)>& rowKey,
                                     const std::function<std::vector<QString>(const T&)>& rowCells,
                                     const std::function<void(const T&)>& onEdit,
                                     const std::function<void(const T&)>& onDelete) {
  std::vector<DataRow> rows;
  rows.reserve(items.size());
  for (const T& item : items) {
    rows.push_back(
        {rowCells(item), [onEdit, item] { onEdit(item); }, [onDelete, item] { onDelete(item); }, rowKey(item)});
  }
  return rows;
}

}  // namespace kestrova::ui
