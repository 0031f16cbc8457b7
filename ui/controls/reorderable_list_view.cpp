/*
 * Shows keyed rows that can be dragged or moved by keyboard, and reports moves without reordering
 * rows_ itself; the order changes when setRows brings the keys in a new one. A press creates
 * pending_, which becomes active_ once the pointer has travelled far enough and any preparation by
 * the host is laid out. While active_ is set, relayout places the dragged row at the pointer and
 * works out its target. Release, cancel, removal of the dragged row and destruction all end
 * through finishTracking, which undoes the application-wide event filter and the cursor.
 */
#include "ui/controls/reorderable_list_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// How far the pointer must move from where it went down before a drag starts.
constexpr double mouseSlop = 1;
constexpr double touchSlop = 18;
constexpr int handleIconSize = 20;
constexpr int handleBox = 28;
constexpr int handleTopSpace = 14;

// Six dots, the usual mark of something that can be dragged; a ring while it has the focus.
class ReorderHandle : public QWidget {
 public:
  explicit ReorderHandle(QWidget* parent) : QWidget(parent) {
    setFixedSize(handleBox, handleBox);
    // The row's Alt+Up and Alt+Down shortcuts work only with the focus inside the row, so the
    // handle must be able to take it.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    const QString hint = QStringLiteral("Drag to reorder, or press Alt+Up or Alt+Down");
    setToolTip(hint);
    setAccessibleName(QStringLiteral("Reorder"));
    setAccessibleDescription(hint);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
      painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
      painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::PlaceholderText));
    // Centres the 20-pixel icon in the 28-pixel box with 4 pixels on each side. The dots at 7.5
    // and 12.5 lie evenly about the icon's middle, 10.
    const QPointF origin((width() - handleIconSize) / 2.0, (height() - handleIconSize) / 2.0);
    for (const double x : {7.5, 12.5}) {
      for (const double y : {5.5, 10.0, 14.5}) painter.drawEllipse(origin + QPointF(x, y), 1.6, 1.6);
    }
  }
};

// A row: its parts side by side, a divider along its bottom edge, and a lifted look while it
// is being dragged.
class RowFrame : public QWidget {
 public:
  RowFrame(bool divider, QWidget* parent) : QWidget(parent), divider_(divider) {}
  void setLifted(bool lifted) {
    lifted_ = lifted;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (lifted_) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
      // The fill hides the rows that the dragged one passes over.
      painter.setBrush(palette().color(QPalette::Base));
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    } else if (divider_) {
      painter.fillRect(QRect(0, height() - 1, width(), 1), palette().color(QPalette::Mid));
    }
  }

 private:
  bool divider_;
  bool lifted_ = false;
};

}  // namespace

// The key identifies a row across setRows calls, while indexes change. The pointers do not own
// their widgets: the frame belongs to the list and the other parts sit inside the frame, so
// deleting the frame removes them all. content is null if the host supplied none.
struct ReorderableListView::Row {
  std::string key;
  RowFrame* frame = nullptr;
  QWidget* handle = nullptr;
  QWidget* main = nullptr;
  QWidget* content = nullptr;
};

ReorderableListView::ReorderableListView(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

ReorderableListView::~ReorderableListView() {
  // The application's event filter and the override cursor would outlast the list otherwise. The
  // row frames still exist here, as Qt deletes child widgets after this body has run.
  if (tracking_) finishTracking();
}

// Rows whose key is already present are moved over with their widgets and state, and make is
// called just for new keys; a kept row's content is therefore not refreshed here. Keys should be
// unique, since indexOfKey returns the first match.
void ReorderableListView::setRows(const std::vector<std::string>& keys, const std::function<RowParts(size_t)>& make) {
  std::vector<std::unique_ptr<Row>> next;
  next.reserve(keys.size());
  for (size_t index = 0; index < keys.size(); ++index) {
    // Moving a row out leaves a null pointer in rows_, hence the check for row before its key is
    // read.
    const auto kept =
        std::find_if(rows_.begin(), rows_.end(), [&](const auto& row) { return row && row->key == keys[index]; });
    if (kept != rows_.end()) {
      next.push_back(std::move(*kept));
      continue;
    }
    auto row = std::make_unique<Row>();
    row->key = keys[index];
    const RowParts parts = make(index);
    row->frame = new RowFrame(options_.rowDivider, this);
    auto* line = new QHBoxLayout(row->frame);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Spacing::xs);
    const Qt::Alignment alignment = options_.alignTop ? Qt::AlignTop : Qt::AlignVCenter;
    row->handle = new ReorderHandle(row->frame);
    if (options_.alignTop) {
      auto* handleColumn = new QVBoxLayout;
      handleColumn->setContentsMargins(0, handleTopSpace, 0, 0);
      handleColumn->addWidget(row->handle);
      handleColumn->addStretch();
      line->addLayout(handleColumn);
    } else {
      line->addWidget(row->handle, 0, alignment);
    }
    if (parts.leading) {
      parts.leading->setParent(row->frame);
      line->addWidget(parts.leading, 0, alignment);
    }
    row->main = new QWidget(row->frame);
    auto* padding = new QVBoxLayout(row->main);
    padding->setContentsMargins(Spacing::sm, 10, Spacing::sm, 10);
    row->content = parts.content;
    if (parts.content) padding->addWidget(parts.content);
    line->addWidget(row->main, 1, alignment);
    row->handle->installEventFilter(this);
    if (!options_.handleOnly) {
      row->main->installEventFilter(this);
      row->main->setCursor(Qt::OpenHandCursor);
    }
    for (const auto& [key, step] : {std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_Down, 1}}) {
      auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), row->frame);
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
      // The shortcut remembers the frame and not the index, because the row may stand elsewhere by
      // the time the keys are pressed.
      const QWidget* frame = row->frame;
      connect(shortcut, &QShortcut::activated, this, [this, frame, step = step] { moveByKeyboard(frame, step); });
    }
    // Qt keeps a child added to an already visible parent hidden until it is shown.
    row->frame->show();
    next.push_back(std::move(row));
  }
  for (const auto& row : rows_) {
    // Rows still in the old list are those whose key is gone; kept ones were moved out and are
    // null.
    if (row) delete row->frame;
  }
  rows_ = std::move(next);
  // The lookup needs the new rows_, so this follows the assignment. A drag whose row has gone ends
  // without onMoved or onReorderEnd.
  if (active_ && indexOfKey(active_->key) < 0) finishTracking();

  // Tab follows the rows as they are shown, not as they were made: each row's focusable parts,
  // in their order, chained row after row.
  std::vector<std::vector<QWidget*>> byRow(rows_.size());
  // The focus chain is a ring, so the walk ends on coming back to the list. Widgets are collected
  // first and chained afterwards, because setTabOrder changes the ring being walked.
  for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
    if (!(widget->focusPolicy() & Qt::TabFocus)) continue;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i]->frame->isAncestorOf(widget)) byRow[i].push_back(widget);
    }
  }
  QWidget* previous = nullptr;
  for (const auto& widgets : byRow) {
    for (QWidget* widget : widgets) {
      if (previous) setTabOrder(previous, widget);
      previous = widget;
    }
  }
  updateGeometry();
  relayout();
}

QWidget* ReorderableListView::rowFrame(int index) const {
  // Here and in the three accessors below, at() throws for an index out of range, including a
  // negative one, which converts to a huge unsigned value.
  return rows_.at(index)->frame;
}
QWidget* ReorderableListView::handle(int index) const {
  return rows_.at(index)->handle;
}
QWidget* ReorderableListView::mainContent(int index) const {
  return rows_.at(index)->main;
}
QWidget* ReorderableListView::content(int index) const {
  return rows_.at(index)->content;
}

int ReorderableListView::rowHeight(const Row& row, int width) const {
  const int forWidth = row.frame->heightForWidth(width);
  // heightForWidth is negative for a frame whose height does not depend on its width, and the size
  // hint is used then. The width passed in excludes the side margins, but the result includes the
  // top and bottom ones: a 48-pixel frame with margins of 4 and 4 takes 56.
  return (forWidth >= 0 ? forWidth : row.frame->sizeHint().height()) + options_.rowMargin.top() +
         options_.rowMargin.bottom();
}

QSize ReorderableListView::sizeHint() const {
  int width = 0;
  for (const auto& row : rows_) width = std::max(width, row->frame->sizeHint().width());
  width += options_.rowMargin.left() + options_.rowMargin.right();
  return {width, heightForWidth(width)};
}

QSize ReorderableListView::minimumSizeHint() const {
  int width = 0;
  for (const auto& row : rows_) width = std::max(width, row->frame->minimumSizeHint().width());
  width += options_.rowMargin.left() + options_.rowMargin.right();
  return {width, heightForWidth(width)};
}

int ReorderableListView::heightForWidth(int width) const {
  const int inner = width - options_.rowMargin.left() - options_.rowMargin.right();
  int height = 0;
  for (const auto& row : rows_) height += rowHeight(*row, inner);
  return height;
}

bool ReorderableListView::event(QEvent* event) {
  // The frames are placed by hand, with no layout on the list itself, so a change in a row's size
  // has to be turned into a new total height and new positions here.
  if (event->type() == QEvent::LayoutRequest) {
    updateGeometry();
    relayout();
  }
  return QWidget::event(event);
}

void ReorderableListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void ReorderableListView::relayout() {
  const QMargins& margin = options_.rowMargin;
  const int inner = width() - margin.left() - margin.right();
  std::vector<int> heights;
  heights.reserve(rows_.size());
  for (const auto& row : rows_) heights.push_back(rowHeight(*row, inner));
  // top is the top of the row's slot, margins included; the frame sits inside it.
  const auto place = [&](size_t index, int top) {
    rows_[index]->frame->setGeometry(margin.left(), top + margin.top(), inner,
                                     heights[index] - margin.top() - margin.bottom());
  };
  const int dragged = active_ ? indexOfKey(active_->key) : -1;
  if (dragged < 0) {
    int top = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
      place(i, top);
      top += heights[i];
    }
    return;
  }
  // The dragged row follows the pointer. It goes past a row below once its bottom edge passes
  // that row's middle, and before a row above once its top edge does; the others close up round
  // the gap where it would land.
  std::vector<int> tops;
  int total = 0;
  for (const int height : heights) {
    tops.push_back(total);
    total += height;
  }
  const int draggedHeight = heights[dragged];
  // The pointer is kept in global coordinates and mapped afresh each time, so the result stays
  // right if the list itself has moved. The clamp keeps the row within the list.
  const int draggedTop =
      std::clamp(mapFromGlobal(active_->pointerGlobal).y() - active_->grabOffset, 0, total - draggedHeight);
  // The middles come from the resting positions, not from where rows have been shifted to, so the
  // target does not flicker as the gap moves. With three 40-pixel rows and the first dragged to
  // top 25, its bottom at 65 passes the second's middle at 60 but not the third's at 100, so the
  // target is 1.
  int target = dragged;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const double middle = tops[i] + heights[i] / 2.0;
    if (static_cast<int>(i) > dragged && draggedTop + draggedHeight > middle) ++target;
    if (static_cast<int>(i) < dragged && draggedTop < middle) --target;
  }
  // The target is the row's index after the move, counted with the row taken out. reorderItems
  // expects an insert-before position instead, so a move down from 0 to 1 corresponds to a
  // newIndex of 2 there.
  active_->target = target;
  int top = 0;
  int position = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (static_cast<int>(i) == dragged) continue;
    // In the example above the second row goes to 0, and the third to 80, after a gap of 40.
    if (position == target) top += draggedHeight;
    place(i, top);
    top += heights[i];
    ++position;
  }
  place(dragged, draggedTop);
  rows_[dragged]->frame->raise();
}

int ReorderableListView::indexOf(const QWidget* region) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->handle == region || (!options_.handleOnly && rows_[i]->main == region)) return static_cast<int>(i);
  }
  return -1;
}

int ReorderableListView::indexOfKey(const std::string& key) const {
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]->key == key) return static_cast<int>(i);
  }
  return -1;
}

bool ReorderableListView::eventFilter(QObject* watched, QEvent* event) {
  // With the filter on the application, this branch sees events for every widget. Returning true
  // keeps moves and the release from reaching the widget under the pointer, and a further press
  // cannot start a second drag.
  if (tracking_) {
    switch (event->type()) {
      case QEvent::MouseMove: pointerMoved(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()); return true;
      case QEvent::MouseButtonRelease: release(); return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) break;
        cancel();
        return true;
      default: break;
    }
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int index = indexOf(qobject_cast<QWidget*>(watched));
    if (index >= 0 && mouse->button() == Qt::LeftButton) {
      // Mouse events synthesized from touch get the larger slop.
      press(index, mouse->globalPosition().toPoint(), mouse->source() == Qt::MouseEventNotSynthesized);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ReorderableListView::press(int index, const QPoint& global, bool mouse) {
  const bool prepared = static_cast<bool>(options_.onDragPrepare);
  pending_ = Pending{.index = index,
                     .key = rows_[index]->key,
                     .pressGlobal = global,
                     .pointerGlobal = global,
                     .mouse = mouse,
                     .prepared = prepared,
                     .laidOut = !prepared};
  tracking_ = true;
  // Until the pointer goes up, its moves and release are the list's wherever they land.
  qApp->installEventFilter(this);
  const uint64_t generation = ++pressGeneration_;
  if (!prepared) return;
  // The pending press is fully set up before the host's code runs. The zero timer then waits for
  // control to return to the event loop, and its generation ties it to this press: counting from
  // 0, press 1, release 2 and a new press 3 leave the first timer's 1 out of date.
  options_.onDragPrepare(index);
  QTimer::singleShot(0, this, [this, generation] { markLaidOut(generation); });
}

void ReorderableListView::markLaidOut(uint64_t generation) {
  if (!pending_ || generation != pressGeneration_) return;
  // The rows as the host's preparation left them.
  relayout();
  pending_->laidOut = true;
  startIfReady();
}

void ReorderableListView::pointerMoved(const QPoint& global) {
  if (active_) {
    active_->pointerGlobal = global;
    relayout();
    return;
  }
  if (!pending_) return;
  pending_->pointerGlobal = global;
  const QPointF travelled = global - pending_->pressGlobal;
  // The distance must exceed the slop: a mouse moved by (1, 0) does not start a drag, but (1, 1),
  // about 1.41, does. It is judged anew at each move, so a pointer that returns before the layout
  // is ready no longer counts as moved.
  pending_->moved = std::hypot(travelled.x(), travelled.y()) > (pending_->mouse ? mouseSlop : touchSlop);
  startIfReady();
}

void ReorderableListView::startIfReady() {
  // Layout and movement may finish in either order, so both paths call this and the later one
  // starts the drag.
  if (!pending_ || !pending_->laidOut || !pending_->moved) return;
  const Pending started = *pending_;
  pending_.reset();
  const int index = indexOfKey(started.key);
  // The row was removed while the press was pending. A host that prepared for the drag is told to
  // undo that.
  if (index < 0) {
    finishTracking();
    if (started.prepared && options_.onDragCancel) options_.onDragCancel();
    return;
  }
  const QWidget* frame = rows_[index]->frame;
  const int slotTop = frame->y() - options_.rowMargin.top();
  const int slotHeight = frame->height() + options_.rowMargin.top() + options_.rowMargin.bottom();
  // Measured from the press point, not the current pointer, so the row stays held where it was
  // grabbed: a press at 112 on a slot at 100 gives 12, and a pointer at 150 then puts the row at
  // 138. The clamp covers a row that preparation has moved or shrunk.
  const int grabOffset = std::clamp(mapFromGlobal(started.pressGlobal).y() - slotTop, 0, slotHeight);
  active_ = Active{.key = started.key,
                   .from = index,
                   .target = index,
                   .grabOffset = grabOffset,
                   .pointerGlobal = started.pointerGlobal};
  rows_[index]->frame->setLifted(true);
  QApplication::setOverrideCursor(Qt::ClosedHandCursor);
  relayout();
}

void ReorderableListView::release() {
  if (active_) {
    // The copy outlives finishTracking, which clears active_. Tracking ends and the rows return to
    // rest before the callbacks, so the host may call setRows from them. onReorderEnd also follows
    // a drag that changed nothing.
    const Active done = *active_;
    finishTracking();
    relayout();
    if (done.target != done.from && options_.onMoved) options_.onMoved(done.from, done.target);
    if (options_.onReorderEnd) options_.onReorderEnd(done.target);
    return;
  }
  const bool prepared = pending_ && pending_->prepared;
  finishTracking();
  if (prepared && options_.onDragCancel) options_.onDragCancel();
}

void ReorderableListView::cancel() {
  // Before a drag has started, cancelling is the same as letting go: onDragCancel runs if the
  // press was prepared.
  if (!active_) {
    release();
    return;
  }
  const int from = active_->from;
  finishTracking();
  relayout();
  if (options_.onReorderEnd) options_.onReorderEnd(from);
}

void ReorderableListView::finishTracking() {
  if (active_) {
    // The key is read before active_ is reset, and the cursor is restored only for a drag that set
    // it, so each override is matched by one restore. Raising the generation makes a waiting timer
    // do nothing.
    const int index = indexOfKey(active_->key);
    if (index >= 0) rows_[index]->frame->setLifted(false);
    QApplication::restoreOverrideCursor();
  }
  active_.reset();
  pending_.reset();
  tracking_ = false;
  ++pressGeneration_;
  qApp->removeEventFilter(this);
}

void ReorderableListView::moveByKeyboard(const QWidget* frame, int step) {
  if (tracking_) return;
  const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r->frame == frame; });
  if (row == rows_.end()) return;
  const int from = static_cast<int>(row - rows_.begin());
  const int to = from + step;
  // A step beyond either end is ignored and reports nothing. Otherwise the callbacks match a drop,
  // with to as the row's index after the move.
  if (to < 0 || to >= count()) return;
  if (options_.onMoved) options_.onMoved(from, to);
  if (options_.onReorderEnd) options_.onReorderEnd(to);
}

}  // namespace kestrova::ui
