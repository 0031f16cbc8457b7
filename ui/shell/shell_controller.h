#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

#include "ui/shell/app_shell.h"
#include "ui/shell/shell_guards.h"
#include "ui/shell/shell_view_model.h"

namespace kestrova::ui {

// Runs the shell: navigation through the guards, the close sequence on the window's close, and
// the view model the shell renders. It registers with the close controller and turns close
// interception on while the shell lives.
class ShellController : public QObject {
  Q_OBJECT

public:
  ShellController(ShellGuardEnvironment environment, AppShell::PageBuilder pages, QObject* parent = nullptr);
  ~ShellController() override;

  AppShell* shell() const { return shell_; }
  ShellGuards& guards() { return *guards_; }
  const ShellViewModel& model() const { return model_; }
  // The app's state changed: render it.
  void setModel(const ShellViewModel& model);

  // Whether the leave guard let the shell move there.
  QCoro::Task<bool> openDestination(ShellDestination destination);
  QCoro::Task<void> openPlan(QString planId);
  // The requests of the shell's own controls; the menu bar makes the same ones.
  ShellCallbacks callbacks();

private:

  ShellViewModel model_;
  QPointer<AppShell> shell_;
  std::unique_ptr<ShellGuards> guards_;
  WindowCloseController* closeController_;
};

}  // namespace kestrova::ui
