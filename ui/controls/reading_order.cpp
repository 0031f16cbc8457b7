/*
 * Finds tab stops by walking the widget tree and moves the focus along the resulting list. Each
 * widget is recorded before anything inside it, which lets the focus move search backwards for the
 * innermost stop. The list is built anew for each move, so controls shown, hidden or enabled since
 * are taken into account.
 */
#include "ui/controls/reading_order.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <unordered_set>

#include "ui/controls/scroll_into_view.h"

namespace kestrova::ui {
namespace {

bool isTabStop(const QWidget& widget) {
  // A widget with a focus proxy hands its focus to another widget, so it is not a stop itself.
  return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() && !widget.focusProxy();
}

class ReadingOrderWalk {
 public:
  explicit ReadingOrderWalk(QWidget* root) : root_(root) {}

  void visit(QWidget* widget) {
    // A laid-out widget is met twice, through the layout and again among the children. The first
    // visit fixes its place, so the layouts must be walked before the children.
    if (!seen_.insert(widget).second) return;
    if (widget != root_ && (widget->isWindow() || !widget->isVisibleTo(root_))) return;
    if (isTabStop(*widget)) stops_.push_back(widget);
    if (auto* area = qobject_cast<QScrollArea*>(widget); area && area->widget()) visit(area->widget());
    if (QLayout* layout = widget->layout()) visitLayout(*layout);
    for (QObject* child : widget->children()) {
      if (auto* childWidget = qobject_cast<QWidget*>(child)) visit(childWidget);
    }
  }

  std::vector<QWidget*> stops() && { return std::move(stops_); }

 private:
  void visitLayout(QLayout& layout) {
    for (int i = 0; i < layout.count(); ++i) {
      QLayoutItem* item = layout.itemAt(i);
      if (QWidget* widget = item->widget()) {
        visit(widget);
      } else if (QLayout* inner = item->layout()) {
        visitLayout(*inner);
      }
    }
  }

  QWidget* root_;
  std::unordered_set<const QWidget*> seen_;
  std::vector<QWidget*> stops_;
};

}  // namespace

std::vector<QWidget*> tabStopsInReadingOrder(QWidget* root) {
  ReadingOrderWalk walk(root);
  walk.visit(root);
  return std::move(walk).stops();
}

bool moveFocusInReadingOrder(QWidget* root, bool next) {
  const std::vector<QWidget*> stops = tabStopsInReadingOrder(root);
  const QWidget* focused = QApplication::focusWidget();
  auto at = std::find(stops.begin(), stops.end(), focused);
  if (at == stops.end()) {
    // The focus may sit inside a stop, such as the view of a drop-down: the innermost holds it.
    const auto holder = std::find_if(stops.rbegin(), stops.rend(),
                                     [focused](const QWidget* stop) { return focused && stop->isAncestorOf(focused); });
    // This also returns for an empty list, so count is never zero in the modulo below.
    if (holder == stops.rend()) return false;
    at = std::prev(holder.base());
  }
  const auto index = static_cast<size_t>(at - stops.begin());
  const size_t count = stops.size();
  // Adding count first keeps the unsigned index from going below zero: from 0 of 4, going back
  // gives (0 + 4 - 1) % 4 = 3.
  QWidget* target = stops[next ? (index + 1) % count : (index + count - 1) % count];
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  scrollIntoView(*target);
  return true;
}

}  // namespace kestrova::ui
