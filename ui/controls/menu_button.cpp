#include "ui/controls/menu_button.h"

#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace kestrova::ui {

void setInstantMenu(QToolButton& button, QMenu* menu) {
  button.setPopupMode(QToolButton::InstantPopup);
  button.setMenu(menu);
  QObject::connect(menu, &QMenu::aboutToHide, &button, [&button] {
    // Once the menu has gone. A pointer still over the button hovers it again at its next move.
    QTimer::singleShot(0, &button, [&button] {
      button.setAttribute(Qt::WA_UnderMouse, false);
      button.update();
    });
  });
}

}  // namespace kestrova::ui
