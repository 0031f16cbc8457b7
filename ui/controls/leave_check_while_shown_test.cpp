/*
 * Puts a page in a window and makes real navigator moves to see when its leave check is consulted.
 * attach() installs a check that counts its calls and allows the move; asks() makes a move and
 * reports whether the count rose, so the tests can show, hide or delete the page in between.
 */
#include "ui/controls/leave_check_while_shown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

#include "app/state/core/analytics_event_sink.h"
#include "app/state/navigation/navigator.h"

namespace kestrova::ui {
namespace {

// A page in a window; the navigator's moves tell whether the page's check is asked.
struct PageFixture {
  // The sink discards its events, so the moves made here record nothing.
  app::reactive::ProviderContainer container{
      {app::analyticsEventSinkProvider.overrideWithValue([](const std::string&, const engine::Json&) {})}};
  QWidget window;
  QWidget* page = new QWidget;
  int asked = 0;

  PageFixture() {
    (new QVBoxLayout(&window))->addWidget(page);
    window.resize(300, 200);
  }
  LeaveCheckWhileShown* attach() {
    return new LeaveCheckWhileShown(page, container, [this](app::PendingMove) -> QCoro::Task<bool> {
      ++asked;
      co_return true;
    });
  }
  // Whether a move asks the page.
  bool asks() {
    const int before = asked;
    QCoro::waitFor(container.notifier(app::navigatorProvider)->go({.destination = app::ShellDestination::history}));
    return asked > before;
  }
};

TEST(LeaveCheckWhileShownTest, TheCheckCountsFromShowToHideAndWhileTheWindowIsMinimised) {
  PageFixture f;
  const LeaveCheckWhileShown* check = f.attach();
  // The page isn't visible until its window is shown, so constructing the check registers nothing
  // yet.
  EXPECT_FALSE(check->registered());
  EXPECT_FALSE(f.asks());

  f.window.show();
  EXPECT_TRUE(check->registered());
  EXPECT_TRUE(f.asks());

  f.window.showMinimized();
  EXPECT_TRUE(check->registered());
  f.window.showNormal();
  EXPECT_TRUE(check->registered());

  f.page->hide();
  EXPECT_FALSE(check->registered());
  EXPECT_FALSE(f.asks());
  f.page->show();
  EXPECT_TRUE(f.asks());

  // The check is the page's child and is destroyed with it, which ends the registration.
  delete f.page;
  EXPECT_FALSE(f.asks());
}

TEST(LeaveCheckWhileShownTest, APageAlreadyShownRegistersAtOnce) {
  PageFixture f;
  f.window.show();
  EXPECT_TRUE(f.attach()->registered());
  EXPECT_TRUE(f.asks());
}

}  // namespace
}  // namespace kestrova::ui
