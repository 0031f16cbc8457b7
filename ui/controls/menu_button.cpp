#include "ui/controls/menu_button.h"

#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace kestrova::ui {

void setInstantMenu(QToolButton& button, QMenu* menu) {
  button.setPopupMode(QToolButton::InstantPopup);
  button.setMenu(menu);
  QObject::connect(menu, &QMenu::aboutToHide, &button, [&button] {
    // Once the menu has gone, so that nothing redraws the button as pressed after this.
    QTimer::singleShot(0, &button, [&button] {
      if (button.rect().contains(button.mapFromGlobal(QCursor::pos()))) return;
      button.setAttribute(Qt::WA_UnderMouse, false);
      button.update();
    });
  });
}

}  // namespace kestrova::ui
