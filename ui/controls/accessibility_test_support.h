#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QString>
#include <QStringList>
#include <QWidget>

// What accessibility tools (screen readers, AT-SPI clients) see of a screen: its tree of
// accessible objects, walked from a widget as they walk it.
namespace kestrova::ui::testing {

// Roles of what a user presses, ticks, types into or chooses from.
inline bool isControlRole(QAccessible::Role role) {
  switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::PageTab:
    case QAccessible::Link: return true;
    default: return false;
  }
}

// Each shown control under `root` that the accessibility tree gives no name, or whose widget has
// no key (object name): its role, class, key and what is wrong. Empty when every control can be
// found and told apart by name. Hidden parts are left out, as the tools leave them out.
inline QStringList controlsWithoutNameOrKey(QWidget* root) {
  QStringList faults;
  const auto walk = [&faults](const auto& self, QAccessibleInterface* node, int depth) -> void {
    // Deep enough for any screen; a cycle in a broken tree ends here.
    if (node == nullptr || !node->isValid() || depth > 64) return;
    if (node->state().invisible) return;
    if (isControlRole(node->role())) {
      QObject* object = node->object();
      const QString key = object ? object->objectName() : QString();
      const QString where = QString::number(node->role(), 16) + QLatin1Char(' ') +
                            QLatin1String(object ? object->metaObject()->className() : "?") + QLatin1Char(' ') + key;
      if (node->text(QAccessible::Name).trimmed().isEmpty()) faults << QStringLiteral("no name: ") + where;
      if (key.isEmpty()) faults << QStringLiteral("no key: ") + where;
    }
    for (int i = 0; i < node->childCount(); ++i) self(self, node->child(i), depth + 1);
  };
  walk(walk, QAccessible::queryAccessibleInterface(root), 0);
  return faults;
}

}  // namespace kestrova::ui::testing
