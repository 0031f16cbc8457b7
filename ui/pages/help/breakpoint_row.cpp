/*
 * Arranges one set of widgets in a single grid, as a row or as a column. resizeEvent() compares
 * the new width with the breakpoint and calls place() when the answer differs from sideBySide_.
 */
#include "ui/pages/help/breakpoint_row.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace kestrova::ui {

BreakpointRow::BreakpointRow(int breakpoint, int spacing, std::vector<QWidget*> items, QWidget* parent)
    : QWidget(parent), breakpoint_(breakpoint), items_(std::move(items)), grid_(new QGridLayout(this)) {
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(spacing);
  // Leaves the minimum size to minimumSizeHint(), which gives a width of 0.
  grid_->setSizeConstraint(QLayout::SetNoConstraint);
  for (QWidget* item : items_) item->setParent(this);
  // Stacked until a resize event brings a width.
  place(false);
}

QSize BreakpointRow::minimumSizeHint() const {
  return {0, QWidget::minimumSizeHint().height()};
}

void BreakpointRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool sideBySide = event->size().width() >= breakpoint_;
  if (sideBySide != sideBySide_) place(sideBySide);
}

void BreakpointRow::place(bool sideBySide) {
  sideBySide_ = sideBySide;
  // Takes the item out of the grid; it remains a child of the row.
  for (QWidget* item : items_) grid_->removeWidget(item);
  const int count = static_cast<int>(items_.size());
  for (int i = 0; i < count; ++i) {
    if (sideBySide) {
      grid_->addWidget(items_[i], 0, i);
    } else {
      grid_->addWidget(items_[i], i, 0);
    }
  }
  for (int i = 0; i < count; ++i) {
    // Stacked, the columns after the first go back to 0, or they would keep their earlier stretch
    // and take width while empty.
    grid_->setColumnStretch(i, sideBySide ? 1 : (i == 0 ? 1 : 0));
    grid_->setRowStretch(i, 0);
  }
}

}  // namespace kestrova::ui
