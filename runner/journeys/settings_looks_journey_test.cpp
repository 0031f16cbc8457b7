// Settings as the program shows it: a new theme blends in over the window, and About tells what
// the app would send as usage events and that a build without an analytics service sends none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChildEvent>
#include <QMainWindow>
#include <QPalette>

#include "app/reactive/provider_container.h"
#include "app/state/settings/global_settings_provider.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "ui/shell/theme_cross_fade.h"

namespace kestrova::runner::journeys {
namespace {

// Counts the blends laid over a widget, however briefly they stay.
class BlendWatch : public QObject {
 public:
  int blends = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildPolished &&
        static_cast<QChildEvent*>(event)->child()->objectName() == QLatin1String("theme-cross-fade")) {
      ++blends;
    }
    return QObject::eventFilter(watched, event);
  }
};

TEST(SettingsLooksJourney, ANewThemeBlendsInAndAboutSaysUsageEventsAreOff) {
  Journey user(journeyDesktop());
  user.start();
  user.waitUntil([&] { return user.state().read(app::globalSettingsProvider).valueOrNull() != nullptr; },
                 QStringLiteral("the settings to load"));

  BlendWatch watch;
  user.window().centralWidget()->installEventFilter(&watch);
  user.press(QStringLiteral("Settings"));
  user.press(QStringLiteral("Preferences"));
  user.press(QStringLiteral("Dark"));
  user.waitUntil([&] { return QApplication::palette().color(QPalette::Window).lightness() < 128; },
                 QStringLiteral("the window to take the dark theme"));
  EXPECT_EQ(watch.blends, 1);
  user.waitUntil([&] { return user.window().findChild<ui::ThemeCrossFade*>() == nullptr; },
                 QStringLiteral("the blend to end"));
  user.window().centralWidget()->removeEventFilter(&watch);

  user.press(QStringLiteral("About"));
  user.waitFor(QStringLiteral("App usage information"));
  EXPECT_TRUE(user.shows(QStringLiteral("Usage events are off: this build is not set up with an analytics service")));
  EXPECT_TRUE(user.shows(QStringLiteral("each page you open")));
}

}  // namespace
}  // namespace kestrova::runner::journeys
