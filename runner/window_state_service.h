#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app/reactive/provider_container.h"

namespace kestrova::runner {

// Reopens the main window where the user left it: restores the saved normal bounds and the
// maximised flag from the local preference "window_state", and saves them when the window
// closes. Saving only then keeps a move from counting as a change not yet on disk, which would
// make quitting ask about it when the keyring is unavailable.
class WindowStateService : public QObject {
  Q_OBJECT

public:
  WindowStateService(QWidget& window, app::reactive::ProviderContainer& container, QObject* parent = nullptr);

  // Applies the saved state when it is readable, valid and on a screen; otherwise leaves the
  // window at the default bounds it was given (an unreadable value is printed). The stored data
  // is opened without holding up the event loop.
  QCoro::Task<> restoreSavedState();
  // Saves when the window closes from now on; a second call does nothing.
  void startPersisting();
  // Saves the window's state unless it is minimised or in full screen; a maximised window keeps
  // the stored normal bounds.
  QCoro::Task<> persistCurrentState();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void persistNow();

  QPointer<QWidget> window_;
  app::reactive::ProviderContainer& container_;
  bool persisting_ = false;
};

}  // namespace kestrova::runner
