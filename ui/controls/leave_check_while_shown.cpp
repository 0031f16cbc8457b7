/*
 * Ties a page's leave check to its Show and Hide events through an event filter, registering at
 * once when the page is already visible.
 */
#include "ui/controls/leave_check_while_shown.h"

#include <QEvent>

#include "app/state/navigation/navigator.h"

namespace kestrova::ui {

LeaveCheckWhileShown::LeaveCheckWhileShown(QWidget* page, app::reactive::ProviderContainer& container,
                                           app::LeaveCheck check)
    : QObject(page), container_(container), check_(std::move(check)) {
  page->installEventFilter(this);
  if (page->isVisible()) registerCheck();
}

bool LeaveCheckWhileShown::eventFilter(QObject* watched, QEvent* event) {
  if (!event->spontaneous()) {
    // The active() test keeps a repeated Show from registering a second time.
    if (event->type() == QEvent::Show && !registration_.active()) registerCheck();
    if (event->type() == QEvent::Hide) registration_.drop();
  }
  return QObject::eventFilter(watched, event);
}

void LeaveCheckWhileShown::registerCheck() {
  // check_ isn't moved from, since the next Show registers it again.
  registration_ = container_.notifier(app::navigatorProvider)->registerLeaveCheck(check_);
}

}  // namespace kestrova::ui
