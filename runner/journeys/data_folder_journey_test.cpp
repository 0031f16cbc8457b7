// A start whose data folder cannot be used (its rights cannot be set): the plans fail to load,
// quitting still ends the program, and "Retry" loads them once the folder can be used again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

const QString loadFailed = QStringLiteral("Unable to load plans. Please try again.");

// The program's data folder, open to others and made immutable, so that even its owner cannot
// change its rights or write in it, until `release`; released at the end in any case.
class StuckDataFolder {
 public:
  explicit StuckDataFolder(const QString& path) : path_(path) {
    QDir().mkpath(path_);
    QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
    stuck_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0;
  }
  ~StuckDataFolder() { release(); }
  StuckDataFolder(const StuckDataFolder&) = delete;
  StuckDataFolder& operator=(const StuckDataFolder&) = delete;

  // Whether this process could make the folder immutable (it takes CAP_LINUX_IMMUTABLE).
  bool stuck() const { return stuck_; }
  void release() {
    if (stuck_) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    stuck_ = false;
  }

 private:
  QString path_;
  bool stuck_ = false;
};

TEST(DataFolderJourney, AFolderThatCannotBeUsedNeverKeepsTheAppFromQuittingAndRetryLoadsItLater) {
  Journey user(journeyDesktop());
  StuckDataFolder folder(QDir(user.desktop().dataFolder()).filePath(QStringLiteral("kestrova")));
  if (!folder.stuck()) GTEST_SKIP() << "this process cannot make a folder immutable";
  user.start();
  user.waitFor(loadFailed);
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end although nothing loaded"));

  user.restart();
  user.waitFor(loadFailed);
  folder.release();
  user.press(QStringLiteral("Retry"));
  user.waitUntil([&] { return !user.shows(loadFailed); }, QStringLiteral("the plans to load"));
  createPlan(user, QStringLiteral("Kept plan"));
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));

  user.restart();
  user.waitUntil([&] { return listsPlan(user, QStringLiteral("Kept plan")); },
                 QStringLiteral("the plan made after Retry to be kept"));
  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end again"));
}

}  // namespace
}  // namespace kestrova::runner::journeys
