/*
 * Moves the focus along a given list of widgets with the arrow keys of one orientation. One event
 * filter watches all of them, skips those that are gone, hidden or disabled, and scrolls the new
 * focus into view. It does not wrap around at the ends.
 */
#include "ui/controls/arrow_key_focus.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "ui/controls/scroll_into_view.h"

namespace kestrova::ui {
namespace {

class ArrowKeyLink : public QObject {
 public:
  ArrowKeyLink(const std::vector<QWidget*>& widgets, Qt::Orientation orientation, QObject* owner)
      : QObject(owner), orientation_(orientation) {
    for (QWidget* widget : widgets) {
      // Held weakly, since a widget may be deleted before the link is.
      widgets_.emplace_back(widget);
      widget->installEventFilter(this);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys can carry the keypad flag by themselves, so it is allowed; with Shift, Ctrl or
    // Alt the key stays with the widget.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    const bool vertical = orientation_ == Qt::Vertical;
    const int back = vertical ? Qt::Key_Up : Qt::Key_Left;
    const int forward = vertical ? Qt::Key_Down : Qt::Key_Right;
    if (key->key() != back && key->key() != forward) return false;
    const auto at = std::find(widgets_.begin(), widgets_.end(), watched);
    if (at == widgets_.end()) return false;
    const auto reachable = [](const QPointer<QWidget>& w) { return w && w->isVisible() && w->isEnabled(); };
    QWidget* target = nullptr;
    if (key->key() == forward) {
      const auto next = std::find_if(at + 1, widgets_.end(), reachable);
      if (next != widgets_.end()) target = *next;
    } else {
      // A reverse iterator made from a position starts at the element before it: from index 2 the
      // search begins at 1.
      const auto before = std::find_if(std::make_reverse_iterator(at), widgets_.rend(), reachable);
      if (before != widgets_.rend()) target = *before;
    }
    if (target) {
      target->setFocus(key->key() == forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      scrollIntoView(*target);
    }
    // At an end the key is spent too: it does not carry the focus out of the list.
    return true;
  }

 private:
  Qt::Orientation orientation_;
  std::vector<QPointer<QWidget>> widgets_;
};

}  // namespace

// The link belongs to the first widget's parent, or to that widget if it has none, and stops
// working when its owner is deleted.
QObject* linkWithArrowKeys(const std::vector<QWidget*>& widgets, Qt::Orientation orientation) {
  if (widgets.empty()) return nullptr;
  QWidget* first = widgets.front();
  return new ArrowKeyLink(widgets, orientation,
                          first->parentWidget() ? static_cast<QObject*>(first->parentWidget()) : first);
}

}  // namespace kestrova::ui
