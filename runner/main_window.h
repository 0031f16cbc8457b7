#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "runner/app_exit_channel.h"
#include "ui/shell/window_close_controller.h"

namespace kestrova::runner {

// The program's one window. Termination is approved once, through the exit channel, and never
// withdrawn; with close interception on, the window's close button only tells the listeners.
class MainWindow : public QMainWindow, public ui::WindowCloseController {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  bool terminationApproved() const { return terminationApproved_; }
  bool preventClose() const { return preventClose_; }
  bool destroying() const { return destroying_; }
  const AppExitChannel& exitChannel() const { return *exitChannel_; }

  void addListener(ui::WindowEventListener* listener) override;
  void removeListener(ui::WindowEventListener* listener) override;
  void setPreventClose(bool preventClose) override;
  void destroy() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool terminationApproved_ = false;
  bool preventClose_ = false;
  bool destroying_ = false;
  std::unique_ptr<AppExitChannel> exitChannel_;
  std::vector<ui::WindowEventListener*> listeners_;
};

}  // namespace kestrova::runner
