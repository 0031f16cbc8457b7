/*
 * Keeps a table's header and horizontal scroll bar in view while the page around the table
 * scrolls. Two slots in the page's content mark where they belong, and pin() places the real
 * widgets from the slots' positions in the viewport. It runs again when the page scrolls, the
 * bar's range changes, or the viewport or a slot moves, resizes, shows or hides.
 */
#include "ui/results/pinned_table_edges.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <initializer_list>

#include "ui/controls/widget_discard.h"
#include "ui/results/projection_table_scrolling.h"

namespace kestrova::ui {

PinnedTableEdges::PinnedTableEdges(QScrollArea* page, QWidget* header, QScrollBar* bar, QWidget* headerSlot,
                                   QWidget* barSlot, const QTableView* rows, QObject* parent)
    : QObject(parent),
      page_(page),
      header_(header),
      bar_(bar),
      headerSlot_(headerSlot),
      barSlot_(barSlot),
      rows_(rows) {
  connect(page->verticalScrollBar(), &QScrollBar::valueChanged, this, &PinnedTableEdges::pin);
  connect(bar, &QScrollBar::rangeChanged, this, &PinnedTableEdges::pin);
  for (QObject* watched : std::initializer_list<QObject*>{page->viewport(), headerSlot, barSlot}) {
    watched->installEventFilter(this);
  }
}

PinnedTableEdges::~PinnedTableEdges() {
  // The header and bar are discarded with this object; the page, slots and rows are left alone.
  discardWidget(header_);
  discardWidget(bar_);
}

void PinnedTableEdges::pin() {
  if (!page_ || !header_ || !bar_ || !headerSlot_ || !barSlot_ || !rows_) return;
  QWidget* viewport = page_->viewport();
  // While the page swaps in new content, that content is not inside the viewport yet.
  if (!viewport->isAncestorOf(headerSlot_)) return;
  // Asked relative to the viewport, so a page that is itself still hidden does not count against
  // the slot.
  const bool shown = headerSlot_->isVisibleTo(viewport);
  header_->setVisible(shown);
  if (!shown) {
    bar_->setVisible(false);
    return;
  }
  const QPoint headerSlot = headerSlot_->mapTo(viewport, QPoint(0, 0));
  const QPoint barSlot = barSlot_->mapTo(viewport, QPoint(0, 0));
  const int headerHeight = headerSlot_->height();
  // These are viewport coordinates, so the header and the bar must be children of the viewport to
  // land in the right place.
  header_->setGeometry(headerSlot.x(), pinnedTableHeaderTop(headerSlot.y(), headerHeight, barSlot.y()),
                       headerSlot_->width(), headerHeight);
  header_->raise();
  const QPoint rowsAt = rows_->mapTo(viewport, QPoint(0, 0));
  const int barHeight = barSlot_->height();
  bar_->setGeometry(rowsAt.x(), pinnedTableScrollBarTop(rowsAt.y(), barSlot.y(), barHeight, viewport->height()),
                    rows_->width(), barHeight);
  // With nothing to scroll the bar hides; rangeChanged brings it back through pin().
  bar_->setVisible(bar_->maximum() > bar_->minimum());
  bar_->raise();
}

bool PinnedTableEdges::eventFilter(QObject* watched, QEvent* event) {
  // The header and bar are not watched, so moving them in pin() does not lead back here.
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide: pin(); break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kestrova::ui
