/*
 * Checks how closing and quitting depend on approval and on the prevent-close flag, and how a
 * default size follows the display. The window tests act on a real MainWindow through its channel,
 * close() or destroy(), then read its flags and a listener's count. Intercepted closes and quit
 * requests post queued calls, so their effects show only after processEvents(). The last test
 * leaves delete-on-close on, to follow a close through to the window's deletion.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "app/state/core/tavorin_database_provider.h"
#include "runner/main_window.h"
#include "runner/termination_decision.h"
#include "runner/window_geometry.h"
#include "ui/pages/page_routes_test_support.h"
#include "ui/shell/shell_controller.h"

namespace kestrova::runner {
namespace {

struct CountingListener : ui::WindowEventListener {
  int closes = 0;
  void onWindowClose() override { ++closes; }
};

TEST(AppExitChannelTest, OnlyTheExactNameApprovesTermination) {
  struct Case {
    const char* method;
    AppExitChannel::Reply reply;
    bool approved;
  };
  const Case cases[] = {
      {"allowTermination", AppExitChannel::Reply::success, true},
      {"AllowTermination", AppExitChannel::Reply::notImplemented, false},
      {"allowTermination ", AppExitChannel::Reply::notImplemented, false},
      {"allowTerminationNow", AppExitChannel::Reply::notImplemented, false},
      {"", AppExitChannel::Reply::notImplemented, false},
  };
  for (const Case& c : cases) {
    // Approval is never withdrawn, so a shared window would still read as approved in the cases
    // after the first.
    MainWindow window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(window.exitChannel().invokeMethod(c.method, QVariantList{1, "x"}), c.reply) << c.method;
    EXPECT_EQ(window.terminationApproved(), c.approved) << c.method;
  }
}

TEST(MainWindowTest, InterceptedCloseOnlyTellsTheListeners) {
  MainWindow window;
  // destroy() below ends in an accepted close, and delete-on-close would then try to delete a
  // stack object.
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  CountingListener listener;
  window.addListener(&listener);
  window.show();
  window.setPreventClose(true);
  // closeEvent() ignores the event, so close() returns false; the count rises only once the queued
  // call runs.
  EXPECT_FALSE(window.close());
  QApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(listener.closes, 1);
  // destroying_ is set before the close, so it is accepted although interception is still on, and
  // the listener hears nothing more.
  window.destroy();
  EXPECT_TRUE(window.terminationApproved());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(listener.closes, 1);
}

TEST(MainWindowTest, WhatItHoldsIsDestroyedWhileTheWindowIsStillWhole) {
  // The shell unregisters from the window in its destructor, from inside the central widget or as
  // a child of the window itself.
  struct Screen : QWidget {
    bool* windowWhole;
    explicit Screen(bool* whole) : windowWhole(whole) {}
    // The cast goes by the object's current class: once the body of ~MainWindow has ended it would
    // yield null and store false.
    ~Screen() override { *windowWhole = qobject_cast<MainWindow*>(window()) != nullptr; }
  };
  struct Controller : QObject {
    bool* windowWhole;
    Controller(bool* whole, QObject* window) : QObject(window), windowWhole(whole) {}
    ~Controller() override { *windowWhole = qobject_cast<MainWindow*>(parent()) != nullptr; }
  };
  bool screenSawWindow = false;
  bool controllerSawWindow = false;
  auto* window = new MainWindow;
  window->setCentralWidget(new Screen(&screenSawWindow));
  new Controller(&controllerSawWindow, window);
  delete window;
  EXPECT_TRUE(screenSawWindow);
  EXPECT_TRUE(controllerSawWindow);
}

TEST(TerminationDecisionTest, QuitWaitsForApproval) {
  EXPECT_EQ(applicationShouldTerminate({}), TerminationReply::terminateNow);
  QWidget other;
  EXPECT_EQ(applicationShouldTerminate({&other}), TerminationReply::terminateNow);

  MainWindow window;
  window.setAttribute(Qt::WA_DeleteOnClose, false);
  CountingListener listener;
  window.addListener(&listener);
  window.setPreventClose(true);
  window.show();
  // The plain widget is skipped; the main window is not approved yet, so it gets a queued close
  // and the quit is refused.
  EXPECT_EQ(applicationShouldTerminate({&other, &window}), TerminationReply::cancel);
  // The close request, then the listener, each on a later turn of the loop.
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(listener.closes, 1);
  EXPECT_TRUE(window.isVisible());

  window.exitChannel().invokeMethod("allowTermination");
  // With approval given, the decision returns before it queues a close, so the count stays at 1.
  EXPECT_EQ(applicationShouldTerminate({&other, &window}), TerminationReply::terminateNow);
  QApplication::processEvents();
  EXPECT_EQ(listener.closes, 1);
}

TEST(WindowGeometryTest, DefaultSizeFollowsTheDisplay) {
  struct Case {
    QSize display;
    QSize expected;
  };
  const Case cases[] = {
      {{1440, 900}, {1296, 765}},    // 0.9 × 1440, 0.85 × 900
      {{2560, 1440}, {1600, 1200}},  // capped
      {{800, 600}, {800, 600}},      // raised to the minimum
      {{1366, 768}, {1229, 652}},    // 1229.4 and 652.8 rounded down
  };
  for (const Case& c : cases) EXPECT_EQ(defaultWindowSize(c.display), c.expected) << c.display.width();
  EXPECT_EQ(defaultWindowSize(std::nullopt), std::nullopt);
  // An empty size counts as no display; the minimum would otherwise turn 0 x 0 into 800 x 600.
  EXPECT_EQ(defaultWindowSize(QSize(0, 0)), std::nullopt);
}

}  // namespace
}  // namespace kestrova::runner

namespace kestrova::runner {
namespace {

TEST(CloseSequenceTest, CloseWithNothingUnsavedApprovesAndDestroys) {
  auto* window = new MainWindow;
  QPointer<MainWindow> alive(window);
  app::reactive::ProviderContainer container({app::tavorinDatabaseProvider.overrideWithValue(
      std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory()))});
  ui::ShellControllerOptions options;
  options.guards.closeController = window;
  options.routes = ui::testing::framePageRoutes();
  auto* controller = new ui::ShellController(container, std::move(options), window);
  window->setCentralWidget(controller->shell());
  window->show();
  EXPECT_TRUE(window->preventClose());
  window->close();
  QApplication::processEvents();
  // The queued calls may already have deleted the window, hence the null check before its flag is
  // read.
  EXPECT_TRUE(!alive || alive->terminationApproved());
  // Delete-on-close works through deleteLater(), whose event processEvents() may leave waiting;
  // this delivers it now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

}  // namespace
}  // namespace kestrova::runner
