#pragma once

namespace kestrova::ui {

// Told of the main window's close requests while closing is intercepted.
class WindowEventListener {
 public:
  virtual ~WindowEventListener() = default;
  virtual void onWindowClose() = 0;
};

// How the shell intercepts the main window's close and ends it: with interception on, closing
// the window only tells the listeners; destroy approves termination to the runner first.
class WindowCloseController {
 public:
  virtual ~WindowCloseController() = default;
  virtual void addListener(WindowEventListener* listener) = 0;
  virtual void removeListener(WindowEventListener* listener) = 0;
  virtual void setPreventClose(bool preventClose) = 0;
  // Throws when termination could not be approved; the window then stays.
  virtual void destroy() = 0;
};

}  // namespace kestrova::ui
