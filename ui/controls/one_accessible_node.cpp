/*
 * Gives marked widgets an accessible interface that reports no children. announceAsOneNode marks a
 * widget with a dynamic property and installs a factory, which Qt consults when it needs an
 * interface and which answers for marked widgets only. The selected state is a second property,
 * read whenever the state is asked for.
 */
#include "ui/controls/one_accessible_node.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>

namespace kestrova::ui {

namespace {

constexpr const char* oneNodeProperty = "announcedAsOneNode";
constexpr const char* selectedProperty = "announcedSelected";

class OneNodeAccessible final : public QAccessibleWidget {
 public:
  OneNodeAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // A property that was never set is invalid, which tells a button without a selected state from
    // one that is not selected.
    if (const QVariant selected = widget()->property(selectedProperty); selected.isValid()) {
      state.selectable = true;
      state.selected = selected.toBool();
    }
    return state;
  }

  QStringList actionNames() const override {
    return button() ? QStringList{pressAction()} : QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    // click() emits the button's usual signals, so a press from assistive technology takes the
    // same path as one from the mouse.
    if (action == pressAction() && button() && button()->isEnabled()) button()->click();
  }

 private:
  QAbstractButton* button() const { return qobject_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* oneNodeFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  // Returning null lets Qt go on to its other factories.
  if (widget == nullptr || !widget->property(oneNodeProperty).toBool()) return nullptr;
  const QAccessible::Role role = qobject_cast<QAbstractButton*>(widget) ? QAccessible::Button : QAccessible::StaticText;
  return new OneNodeAccessible(widget, role);
}

}  // namespace

void announceAsOneNode(QWidget& widget) {
  // The static initializer runs once, so later calls do not install the factory again.
  static const bool installed = (QAccessible::installFactory(oneNodeFactory), true);
  (void)installed;
  widget.setProperty(oneNodeProperty, true);
}

void setAnnouncedSelected(QWidget& button, bool selected) {
  const QVariant previous = button.property(selectedProperty);
  if (previous.isValid() && previous.toBool() == selected) return;
  // Stored before the event goes out, so a listener that asks for the state in response reads the
  // new value.
  button.setProperty(selectedProperty, selected);
  QAccessible::State changed;
  // In a state change event the set bits name what changed, not its new value, so this is true for
  // deselecting too.
  changed.selected = true;
  QAccessibleStateChangeEvent event(&button, changed);
  QAccessible::updateAccessibility(&event);
}

}  // namespace kestrova::ui
