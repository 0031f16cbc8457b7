#include "runner/termination_decision.h"

#include <QMetaObject>

#include "runner/main_window.h"

namespace kestrova::runner {

TerminationReply applicationShouldTerminate(const QList<QWidget*>& topLevelWindows) {
  for (QWidget* widget : topLevelWindows) {
    auto* window = qobject_cast<MainWindow*>(widget);
    if (!window || window->destroying()) continue;
    if (window->terminationApproved()) return TerminationReply::terminateNow;
    // Queued: the request reaches the window after this decision has been answered.
    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    return TerminationReply::cancel;
  }
  return TerminationReply::terminateNow;
}

}  // namespace kestrova::runner
