#pragma once

#include <QWidget>

namespace kestrova::ui {

// Takes a widget out of sight and out of its parent at once (searches and layouts no longer find
// it) and deletes it once the event being handled is over: a button of it may be running the
// call that discards it.
inline void discardWidget(QWidget* widget) {
  if (widget == nullptr) return;
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

}  // namespace kestrova::ui
