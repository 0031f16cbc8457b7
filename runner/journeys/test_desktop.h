#pragma once

#include <sys/types.h>

#include <QTemporaryDir>
#include <string>

namespace kestrova::runner::journeys {

// A desktop of the test's own, made before the application object: throwaway home, settings,
// data and runtime folders, a session bus and a virtual display. Nothing of the user's is seen
// or touched. The keyring is started on request, so that a journey can also start without one.
class TestDesktop {
 public:
  TestDesktop();
  ~TestDesktop();
  TestDesktop(const TestDesktop&) = delete;
  TestDesktop& operator=(const TestDesktop&) = delete;

  // A Secret Service on the bus with an empty, unlocked keyring; its files stay when it stops.
  void startKeyring();
  void stopKeyring();

  QString home() const { return home_.path(); }
  QString configFolder() const { return home_.filePath(QStringLiteral("config")); }
  QString dataFolder() const { return home_.filePath(QStringLiteral("data")); }
  // The working folder the test was started in; the program runs in its home instead, as an
  // installed program does, away from the source tree's data.
  QString startFolder() const { return startFolder_; }

 private:
  QTemporaryDir home_;
  QString startFolder_;
  pid_t bus_ = -1;
  pid_t display_ = -1;
};

}  // namespace kestrova::runner::journeys
