#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/reactive/provider_container.h"

namespace kestrova::runner {

// Reopens the main window where the user left it: restores the saved normal bounds and the
// maximised flag from the local preference "window_state", and saves them again after the
// window moves, resizes, maximises, un-maximises or closes. The moves and resizes of one drag
// make one save once the window has been still for a moment; a close saves at once.
class WindowStateService : public QObject {
  Q_OBJECT

 public:
  WindowStateService(QWidget& window, app::reactive::ProviderContainer& container, QObject* parent = nullptr);

  // Applies the saved state when it is readable, valid and on a screen; otherwise leaves the
  // window at the default bounds it was given (an unreadable value is printed). The stored data
  // is opened without holding up the event loop.
  QCoro::Task<> restoreSavedState();
  // Saves after every change of the window's bounds or state from now on; a second call does
  // nothing.
  void startPersisting();
  // Saves the window's state unless it is minimised or in full screen; a maximised window keeps
  // the stored normal bounds. Stores nothing when the value would not change.
  QCoro::Task<> persistCurrentState();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A failed save is recorded in the error log; the window is unaffected.
  void persistNow();

  QPointer<QWidget> window_;
  app::reactive::ProviderContainer& container_;
  QTimer settled_;
  bool persisting_ = false;
};

}  // namespace kestrova::runner
