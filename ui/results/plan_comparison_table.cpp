#include "ui/results/plan_comparison_table.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/shaping/formatting.h"
#include "ui/controls/app_card.h"
#include "ui/controls/clickable_area.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr const char* running = "Running…";
constexpr const char* notAvailable = "Not available";

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// Plan and net worth take three parts of the width, the other columns two.
int stretchOf(size_t column) {
  return column < 2 ? 3 : 2;
}

bool anySuccessRate(const std::vector<PlanComparisonRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const PlanComparisonRow& row) { return row.successRate; });
}

PlanComparisonCell missing(const PlanComparisonRow& row) {
  return {.text = QString::fromUtf8(row.projection ? notAvailable : running), .placeholder = true};
}

QLabel* cellLabel(QWidget* parent) {
  QLabel* label = plainLabel(parent);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setWordWrap(true);
  return label;
}

void showCell(QLabel* label, const PlanComparisonCell& cell, bool figure) {
  label->setText(cell.text);
  label->setProperty("textRole", cell.placeholder ? "muted" : "");
  label->setProperty("weight", cell.emphasised ? "semibold" : "");
  QFont font = label->font();
  font.setItalic(cell.placeholder);
  label->setFont(font);
  label->setAlignment((figure ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  label->style()->unpolish(label);
  label->style()->polish(label);
}

}  // namespace

std::vector<PlanComparisonCell> planComparisonCells(const PlanComparisonRow& row, bool showsSuccessRate) {
  std::vector<PlanComparisonCell> cells;
  cells.push_back({.text = qs(row.name), .emphasised = true});
  cells.push_back(row.endingNetWorth ? PlanComparisonCell{.text = qs(app::formatCurrencyCompact(*row.endingNetWorth))}
                                     : missing(row));
  if (showsSuccessRate) {
    cells.push_back(row.successRate ? PlanComparisonCell{.text = qs(app::formatSimulationSuccessRate(*row.successRate))}
                                    : PlanComparisonCell{.text = QStringLiteral("Not run"), .placeholder = true});
  }
  const std::optional<int64_t> years = row.yearsCovered();
  cells.push_back(years ? PlanComparisonCell{.text = QString::number(*years) + QStringLiteral(" years")}
                        : missing(row));
  if (!row.projection) {
    cells.push_back({.text = QString::fromUtf8(running), .placeholder = true});
  } else if (const std::optional<int64_t> shortfall = row.firstShortfallYear()) {
    cells.push_back({.text = QString::number(*shortfall), .emphasised = true});
  } else {
    cells.push_back({.text = QStringLiteral("None")});
  }
  return cells;
}

std::vector<QString> planComparisonHeadings(app::MoneyDisplayMode mode, bool showsSuccessRate) {
  std::vector<QString> headings{QStringLiteral("Plan"), qs(app::projectionLabel(mode))};
  if (showsSuccessRate) headings.push_back(QStringLiteral("Success rate"));
  headings.push_back(QStringLiteral("Years covered"));
  headings.push_back(QStringLiteral("First shortfall"));
  return headings;
}

PlanComparisonTable::PlanComparisonTable(Select onSelect, QWidget* parent)
    : QFrame(parent), onSelect_(std::move(onSelect)) {
  setObjectName(QStringLiteral("plan-comparison-table"));
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xs);
  heading_ = new QWidget(body);
  auto* headingGrid = new QGridLayout(heading_);
  headingGrid->setContentsMargins(Spacing::sm, 0, Spacing::sm, Spacing::xs);
  column->addWidget(heading_);
  auto* divider = new QFrame(body);
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  column->addWidget(divider);
  lines_ = new QVBoxLayout;
  lines_->setContentsMargins(0, 0, 0, 0);
  lines_->setSpacing(0);
  column->addLayout(lines_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      new AppCard({.title = QStringLiteral("Scenario comparison"),
                   .subtitle = QStringLiteral("The same finances under each plan. These are alternatives, not holdings "
                                              "— nothing here adds up across rows."),
                   .child = body},
                  this));
}

void PlanComparisonTable::setColumns(QGridLayout* grid, size_t count) {
  for (int i = 0; i < grid->columnCount(); ++i) grid->setColumnStretch(i, 0);
  for (size_t i = 0; i < count; ++i) grid->setColumnStretch(static_cast<int>(i), stretchOf(i));
  grid->setHorizontalSpacing(Spacing::md);
}

PlanComparisonTable::Line PlanComparisonTable::makeLine(const std::string& planId) {
  Line line;
  line.area = new ClickableArea(this);
  line.area->setObjectName(QStringLiteral("plan-comparison-row-") + qs(planId));
  auto* grid = new QGridLayout(line.area);
  grid->setContentsMargins(Spacing::sm, Spacing::sm, Spacing::sm, Spacing::sm);
  connect(line.area, &ClickableArea::clicked, this, [this, planId] {
    if (onSelect_) onSelect_(planId);
  });
  return line;
}

void PlanComparisonTable::setRows(const std::vector<PlanComparisonRow>& rows, app::MoneyDisplayMode mode) {
  const bool showsRate = anySuccessRate(rows);
  const std::vector<QString> headings = planComparisonHeadings(mode, showsRate);
  if (headings != shownHeadings_) {
    auto* grid = static_cast<QGridLayout*>(heading_->layout());
    while (headingCells_.size() < headings.size()) {
      QLabel* label = cellLabel(heading_);
      label->setProperty("textRole", "small");
      label->setProperty("weight", "semibold");
      grid->addWidget(label, 0, static_cast<int>(headingCells_.size()));
      headingCells_.push_back(label);
    }
    for (size_t i = 0; i < headingCells_.size(); ++i) {
      headingCells_[i]->setVisible(i < headings.size());
      if (i < headings.size()) {
        headingCells_[i]->setText(headings[i]);
        headingCells_[i]->setAlignment((i == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      }
    }
    setColumns(grid, headings.size());
    shownHeadings_ = headings;
  }

  std::vector<std::string> order;
  for (const PlanComparisonRow& row : rows) {
    order.push_back(row.id);
    auto found = byId_.find(row.id);
    if (found == byId_.end()) found = byId_.emplace(row.id, makeLine(row.id)).first;
    Line& line = found->second;
    const std::vector<PlanComparisonCell> cells = planComparisonCells(row, showsRate);
    auto* grid = static_cast<QGridLayout*>(line.area->layout());
    while (line.cells.size() < cells.size()) {
      QLabel* label = cellLabel(line.area);
      grid->addWidget(label, 0, static_cast<int>(line.cells.size()));
      line.cells.push_back(label);
    }
    for (size_t i = 0; i < line.cells.size(); ++i) {
      line.cells[i]->setVisible(i < cells.size());
      if (i < cells.size()) showCell(line.cells[i], cells[i], i != 0);
    }
    setColumns(grid, cells.size());
    line.area->setAccessibleName(qs(row.name));
  }
  for (auto it = byId_.begin(); it != byId_.end();) {
    if (std::find(order.begin(), order.end(), it->first) == order.end()) {
      it->second.area->deleteLater();
      it = byId_.erase(it);
    } else {
      ++it;
    }
  }
  if (order != order_) {
    for (const std::string& id : order) lines_->removeWidget(byId_.at(id).area);
    for (const std::string& id : order) lines_->addWidget(byId_.at(id).area);
    order_ = std::move(order);
  }
}

ClickableArea* PlanComparisonTable::line(const std::string& planId) const {
  const auto found = byId_.find(planId);
  return found == byId_.end() ? nullptr : found->second.area;
}

std::vector<QString> PlanComparisonTable::headingTexts() const {
  return shownHeadings_;
}

std::vector<QString> PlanComparisonTable::lineTexts(const std::string& planId) const {
  std::vector<QString> texts;
  const auto found = byId_.find(planId);
  if (found == byId_.end()) return texts;
  for (QLabel* cell : found->second.cells) {
    if (!cell->isHidden()) texts.push_back(cell->text());
  }
  return texts;
}

}  // namespace kestrova::ui
