#include "ui/controls/wheel_needs_focus.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace kestrova::ui {

namespace {

// The drop-down, spin box or slider that `widget` is, or is a part of (an editable drop-down's
// line edit, a spin box's), within its window.
QWidget* valueControlOf(QWidget* widget) {
  for (QWidget* at = widget; at; at = at->isWindow() ? nullptr : at->parentWidget()) {
    if (takesWheelAsValueChange(*at)) return at;
  }
  return nullptr;
}

bool holdsFocus(const QWidget& control) {
  const QWidget* focus = control.window()->focusWidget();
  return focus && (focus == &control || control.isAncestorOf(focus));
}

// Hands the turn to the nearest scroll area around `control` that takes it.
void scrollAround(const QWidget& control, const QWheelEvent& wheel) {
  for (QWidget* at = control.parentWidget(); at; at = at->isWindow() ? nullptr : at->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(at);
    if (!area) continue;
    QWidget* viewport = area->viewport();
    QWheelEvent turn(viewport->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(), wheel.pixelDelta(),
                     wheel.angleDelta(), wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                     wheel.source(), wheel.pointingDevice());
    turn.setTimestamp(wheel.timestamp());
    QCoreApplication::sendEvent(viewport, &turn);
    if (turn.isAccepted()) return;
  }
}

const QString filterName = QStringLiteral("wheel-needs-focus");

class WheelNeedsFocus : public QObject {
 public:
  explicit WheelNeedsFocus(QObject* parent) : QObject(parent) { setObjectName(filterName); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Polish) {
      // Qt gives wheel-focus controls the focus as the wheel turns over them, before any filter.
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->focusPolicy() == Qt::WheelFocus && takesWheelAsValueChange(*widget)) {
        widget->setFocusPolicy(Qt::StrongFocus);
      }
      return false;
    }
    if (event->type() != QEvent::Wheel) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* control = widget ? valueControlOf(widget) : nullptr;
    if (!control || holdsFocus(*control)) return false;
    scrollAround(*control, *static_cast<QWheelEvent*>(event));
    event->accept();
    return true;
  }
};

}  // namespace

bool takesWheelAsValueChange(const QWidget& widget) {
  if (qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget)) return true;
  // A scroll bar is what the page scrolls with.
  return qobject_cast<const QAbstractSlider*>(&widget) && !qobject_cast<const QScrollBar*>(&widget);
}

void keepWheelForFocusedValues(QApplication& application) {
  if (application.findChild<QObject*>(filterName, Qt::FindDirectChildrenOnly)) return;
  application.installEventFilter(new WheelNeedsFocus(&application));
}

}  // namespace kestrova::ui
