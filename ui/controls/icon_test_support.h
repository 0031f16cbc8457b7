#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/reactive/reactive_test_support.h"
#include "ui/controls/icon_glyph.h"
#include "ui/theme/theme_test_support.h"

// What the icons of a screen look like now, to check that they follow a change of theme.
namespace kestrova::ui::testing {

// A key for `widget` that a rebuilt screen gives its counterpart too: its own key, else its
// parent's key, its class and its place among its siblings of that class.
inline QString placeKey(const QWidget* widget, const QWidget* root) {
  if (!widget->objectName().isEmpty() || widget == root || !widget->parentWidget()) return widget->objectName();
  const char* type = widget->metaObject()->className();
  int place = 0;
  for (const QObject* sibling : widget->parentWidget()->children()) {
    if (sibling == widget) break;
    if (qstrcmp(sibling->metaObject()->className(), type) == 0) ++place;
  }
  return placeKey(widget->parentWidget(), root) + QLatin1Char('/') + QLatin1String(type) + QLatin1Char('#') +
         QString::number(place);
}

// The ink of every icon under `root` as it would paint now: each shown button's icon and each
// shown glyph, by the button's or the glyph's place key. What is hidden, or folded to no height
// or width, shows no icon.
inline std::map<QString, QColor> iconInks(QWidget* root) {
  std::map<QString, QColor> inks;
  for (QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(root) || widget->size().isEmpty()) continue;
    if (auto* glyph = qobject_cast<IconGlyph*>(widget)) {
      glyph->ensurePolished();
      QPixmap drawn(glyph->size());
      drawn.fill(Qt::transparent);
      glyph->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
      inks[placeKey(glyph, root)] = inkOf(drawn.toImage());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->icon().isNull()) {
      const QIcon::Mode mode = button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
      inks[placeKey(button, root)] = inkOf(button->icon().pixmap(button->iconSize(), mode).toImage());
    }
  }
  return inks;
}

// Where the icons under `root` fail to follow a change of theme from `from` to `to`: an icon
// drawn in no colour of `from`, or missing after the change, or not drawn in the colour that
// the role it had in `from` has in `to`. Empty when every icon followed.
inline QStringList iconsNotFollowingTheTheme(QWidget* root, const AppTheme& from, const AppTheme& to,
                                             AppliedTheme& applied) {
  // Read once what a rebuild for the theme shows is shown: a widget added to a shown layout
  // shows on a later turn.
  applied.switchTo(from);
  app::reactive::testing::runQueuedTurns();
  const std::map<QString, QColor> before = iconInks(root);
  applied.switchTo(to);
  app::reactive::testing::runQueuedTurns();
  const std::map<QString, QColor> after = iconInks(root);
  QStringList faults;
  for (const auto& [key, ink] : before) {
    const std::vector<std::string> roles = themeColoursNamed(from, ink);
    const auto now = after.find(key);
    if (roles.empty() || now == after.end()) {
      faults << key + QStringLiteral(": ") + ink.name() + (roles.empty() ? " is no theme colour" : " is gone");
      continue;
    }
    const std::vector<std::string> rolesNow = themeColoursNamed(to, now->second);
    const bool followed = std::any_of(roles.begin(), roles.end(), [&rolesNow](const std::string& role) {
      return std::find(rolesNow.begin(), rolesNow.end(), role) != rolesNow.end();
    });
    if (!followed) faults << key + QStringLiteral(": ") + ink.name() + QStringLiteral(" became ") + now->second.name();
  }
  return faults;
}

}  // namespace kestrova::ui::testing
