#pragma once

#include <QPoint>
#include <QString>
#include <algorithm>
#include <vector>

#include "runner/journeys/journey.h"

// Finding what a user sees in the window, shared by the journeys.
namespace kestrova::runner::journeys {

// The visible controls of type W named `label` in the main window, in reading order.
template <typename W>
std::vector<W*> shownControls(Journey& user, const QString& label) {
  std::vector<W*> found;
  for (W* widget : user.window().findChildren<W*>()) {
    if (widget->isVisible() && widget->accessibleName() == label) found.push_back(widget);
  }
  std::sort(found.begin(), found.end(), [&user](W* a, W* b) {
    const QPoint pa = a->mapTo(&user.window(), QPoint());
    const QPoint pb = b->mapTo(&user.window(), QPoint());
    return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
  });
  return found;
}

// The control with that key in the window on top, once it shows.
template <typename W = QWidget>
W* keyed(Journey& user, const char* key) {
  W* widget = nullptr;
  user.waitUntil(
      [&] {
        widget = user.top()->findChild<W*>(QString::fromUtf8(key));
        return widget && widget->isVisible();
      },
      QStringLiteral("the control %1").arg(QString::fromUtf8(key)));
  return widget;
}

}  // namespace kestrova::runner::journeys
