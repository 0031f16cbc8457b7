#pragma once

#include <QApplication>
#include <QPointer>
#include <memory>

#include "runner/main_window.h"

namespace kestrova::app {
class AppUpdateService;
namespace reactive {
class ProviderContainer;
}
}  // namespace kestrova::app

namespace kestrova::runner {

class SignalPipe;
class WindowStateService;

// The process's application object: it records Qt's critical messages, uncaught exceptions and
// any exception that escapes an event handler in the error log, never carrying one across Qt's
// dispatch. One per process.
class KestrovaApplication : public QApplication {
 public:
  KestrovaApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The program kestrova as it runs: the app's state, its one window with the app inside, the real
// dialogs and file panels, update announcements, the window's saved bounds, and the rule that a
// quit request (a signal, the session manager) ends the process only once the app has approved it.
// The window is shown once its saved bounds are read.
class KestrovaProgram {
 public:
  explicit KestrovaProgram(QApplication& application);
  ~KestrovaProgram();
  KestrovaProgram(const KestrovaProgram&) = delete;
  KestrovaProgram& operator=(const KestrovaProgram&) = delete;

  // None once the app has closed it.
  MainWindow* window() const { return window_.data(); }
  // The app's state, which its screens watch.
  app::reactive::ProviderContainer& container() const { return *container_; }

 private:
  QPointer<MainWindow> window_;
  // The app's state outlives the window, whose screens watch it.
  std::unique_ptr<app::reactive::ProviderContainer> container_;
  std::unique_ptr<app::AppUpdateService> updates_;
  std::unique_ptr<WindowStateService> windowState_;
  std::unique_ptr<SignalPipe> signalPipe_;
};

}  // namespace kestrova::runner
