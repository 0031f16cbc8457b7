#pragma once

#include <QFrame>
#include <QModelIndex>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "ui/results/plan_comparison_model.h"

class QTableView;

namespace kestrova::ui {

// "Scenario comparison": one line per plan, in the given order, with its ending net worth, its
// success rate (a column only while some plan has one), the years its money covers and its
// first shortfall. Clicking a line, or Enter or Space on the current one, hands its plan id on.
// The lines are a table view's rows, changed in place by plan id, so the current line, the
// selection and the page's scroll stay through an update.
class PlanComparisonTable : public QFrame {
  Q_OBJECT

 public:
  using Select = std::function<void(const std::string& planId)>;

  explicit PlanComparisonTable(Select onSelect, QWidget* parent = nullptr);

  void setRows(const std::vector<PlanComparisonRow>& rows, app::MoneyDisplayMode mode);

  QTableView* view() const { return view_; }
  // The first cell of a plan's line; invalid when it has none.
  QModelIndex line(const std::string& planId) const;
  // The texts of the heading and of each line, in the order shown.
  std::vector<QString> headingTexts() const;
  std::vector<QString> lineTexts(const std::string& planId) const;

 private:
  void select(const QModelIndex& index);

  Select onSelect_;
  PlanComparisonModel model_;
  QTableView* view_;
};

}  // namespace kestrova::ui
