#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/pages/cashflow/cash_flow_view.h"

class QPushButton;

namespace kestrova::ui {

class EntryTable;

// One card of the Income & Expenses tab: a title with an add button, then the table of the
// entries, or while there are none an empty state that offers to add the first. Built once;
// rows are set in place.
class CashFlowSection : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QString key;
    QString title;
    QString addLabel;
    QString emptyTitle;
    QString emptyMessage;
    std::function<void()> onAdd;
    std::function<void(const std::string& id)> onEdit;
    std::function<void(const std::string& id)> onDelete;
  };

  explicit CashFlowSection(Options options, QWidget* parent = nullptr);

  void setRows(const std::vector<CashFlowRow>& rows, bool showsActive);
  EntryTable* entries() const { return entries_; }
  QPushButton* addButton() const { return add_; }

 private:
  Options options_;
  QPushButton* add_;
  QWidget* empty_;
  EntryTable* entries_;
};

}  // namespace kestrova::ui
