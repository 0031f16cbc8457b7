#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/shaping/money_display_mode.h"
#include "ui/text/plan_comparison.h"

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace kestrova::ui {

class AppCard;
class ClickableArea;

// One cell of a comparison line: its text, and whether it is a placeholder for a missing value
// (muted, italic) or a figure to stress (semi-bold).
struct PlanComparisonCell {
  QString text;
  bool placeholder = false;
  bool emphasised = false;

  bool operator==(const PlanComparisonCell&) const = default;
};

// The cells of one line, left to right: plan, ending net worth, success rate (only when shown),
// years covered, first shortfall.
std::vector<PlanComparisonCell> planComparisonCells(const PlanComparisonRow& row, bool showsSuccessRate);

// The headings over those cells.
std::vector<QString> planComparisonHeadings(app::MoneyDisplayMode mode, bool showsSuccessRate);

// "Scenario comparison": one line per plan, in the given order, with its ending net worth, its
// success rate (a column only while some plan has one), the years its money covers and its
// first shortfall. Clicking a line, or Enter or Space on it, hands its plan id on. Lines are kept
// by plan id and updated in place.
class PlanComparisonTable : public QFrame {
  Q_OBJECT

 public:
  using Select = std::function<void(const std::string& planId)>;

  explicit PlanComparisonTable(Select onSelect, QWidget* parent = nullptr);

  void setRows(const std::vector<PlanComparisonRow>& rows, app::MoneyDisplayMode mode);

  // The line of a plan, for tests; null when it has none.
  ClickableArea* line(const std::string& planId) const;
  // The texts of the heading and of each line, in the order shown.
  std::vector<QString> headingTexts() const;
  std::vector<QString> lineTexts(const std::string& planId) const;

 private:
  struct Line {
    ClickableArea* area = nullptr;
    std::vector<QLabel*> cells;
  };

  Line makeLine(const std::string& planId);
  static void setColumns(QGridLayout* grid, size_t count);

  Select onSelect_;
  QWidget* heading_;
  std::vector<QLabel*> headingCells_;
  QVBoxLayout* lines_;
  std::map<std::string, Line> byId_;
  std::vector<std::string> order_;
  std::vector<QString> shownHeadings_;
};

}  // namespace kestrova::ui
