#include "runner/main_window.h"

#include <QCloseEvent>
#include <QPointer>
#include <algorithm>

#include "engine/base/errors.h"

namespace kestrova::runner {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), exitChannel_(std::make_unique<AppExitChannel>()) {
  setAttribute(Qt::WA_DeleteOnClose);
  // The handler holds the window weakly: the channel never keeps it alive.
  QPointer<MainWindow> window(this);
  exitChannel_->setHandler([window](std::string_view method, const QVariant&) {
    if (method != AppExitChannel::allowTermination) return AppExitChannel::Reply::notImplemented;
    if (window) window->terminationApproved_ = true;
    return AppExitChannel::Reply::success;
  });
}

MainWindow::~MainWindow() {
  // What the window holds may unregister from it as it goes (the shell does): it must go while the
  // window is still whole, not from QObject's destructor, after this class's members are gone.
  QList<QPointer<QObject>> held;
  for (QObject* child : children()) {
    if (child != layout()) held.append(child);
  }
  for (const QPointer<QObject>& child : held) delete child.data();
}

void MainWindow::addListener(ui::WindowEventListener* listener) {
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void MainWindow::removeListener(ui::WindowEventListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void MainWindow::setPreventClose(bool preventClose) {
  preventClose_ = preventClose;
}

void MainWindow::destroy() {
  if (exitChannel_->invokeMethod(AppExitChannel::allowTermination) != AppExitChannel::Reply::success) {
    throw engine::StateError("Termination was not approved");
  }
  destroying_ = true;
  close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (destroying_ || !preventClose_) {
    event->accept();
    return;
  }
  event->ignore();
  // Told after this close has ended: Qt ignores a close started while one is under way, and the
  // listener may destroy the window at once.
  QMetaObject::invokeMethod(
      this,
      [this] {
        const auto listeners = listeners_;  // a listener may unregister while it is told
        for (ui::WindowEventListener* listener : listeners) listener->onWindowClose();
      },
      Qt::QueuedConnection);
}

}  // namespace kestrova::runner
