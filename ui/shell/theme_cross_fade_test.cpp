/*
 * Checks the fade by itself and then inside the whole app root. The first test sets the
 * animation's clock by hand to read an exact opacity, then lets real time run to see the overlay
 * go. The second saves a dark theme through the settings provider and watches the overlay appear
 * and vanish. Both wait with qWaitFor, which runs the event loop that animations and deferred
 * deletion depend on.
 */
#include "ui/shell/theme_cross_fade.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include "app/reactive/reactive_test_support.h"
#include "app/services/user_defaults.h"
#include "app/state/core/current_platform_provider.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/shell/app_root.h"
#include "ui/theme/theme_test_support.h"

namespace kestrova::ui {
namespace {

// The old look fades out linearly over 200 ms above the window, lets the pointer through,
// covers the window as it resizes and goes when it has faded.
TEST(ThemeCrossFadeTest, TheOldLookFadesOutOver200MillisecondsAndGoes) {
  QWidget window;
  window.resize(300, 200);
  window.show();
  QPixmap before(window.size());
  before.fill(Qt::red);
  // A QPointer turns null when the widget deletes itself, which is what the last wait looks for; a
  // raw pointer would dangle.
  QPointer<ThemeCrossFade> fade = new ThemeCrossFade(before, &window);
  EXPECT_EQ(fade->geometry(), window.rect());
  EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(fade->fade()->duration(), 200);
  EXPECT_EQ(fade->fade()->easingCurve().type(), QEasingCurve::Linear);
  EXPECT_EQ(fade->opacity(), 1);
  // 100 of 200 ms is half of the linear way from 1 to 0, so the opacity must be 0.5.
  fade->fade()->setCurrentTime(100);
  EXPECT_DOUBLE_EQ(fade->opacity(), 0.5);
  window.resize(400, 250);
  EXPECT_EQ(fade->geometry(), window.rect());
  ASSERT_TRUE(QTest::qWaitFor([&] { return fade.isNull(); }, 2000));
}

// A change of the appearance settings while the window shows blends into the new theme; the
// first theme is there at once.
TEST(ThemeCrossFadeTest, ANewAppearanceFadesInOverTheShownWindow) {
  QTemporaryDir folder;
  auto defaults = std::make_shared<QSettings>(folder.filePath("kestrova.conf"), QSettings::IniFormat);
  app::reactive::ProviderContainer container(
      {app::tavorinDatabaseProvider.overrideWithValue(
           std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory())),
       app::currentPlatformProvider.overrideWithValue(app::SupportedPlatform::linux),
       app::userDefaultsProvider.overrideWithValue(defaults)});
  // Palette and style sheet belong to the one application object, so they are kept here and put
  // back for the tests that follow.
  const QPalette palette = QApplication::palette();
  const QString styleSheet = qApp->styleSheet();
  {
    // The inner block destroys the root before the application's look is restored and before the
    // container it points to goes.
    AppRoot root(*static_cast<QApplication*>(QCoreApplication::instance()), {.container = &container});
    EXPECT_EQ(root.themeCrossFade(), nullptr);
    root.resize(800, 600);
    root.show();
    ASSERT_FALSE(app::reactive::testing::waitForOutcome(container.readFuture(app::globalSettingsProvider)).hasError());
    app::GlobalSettings dark = container.read(app::globalSettingsProvider).value();
    dark.appearance.themeMode = app::AppThemeMode::dark;
    ASSERT_FALSE(
        app::reactive::testing::waitForOutcome(
            container.notifier(app::globalSettingsProvider)->saveSettingsWith(dark, [](app::UserDataWriteContext&) {}))
            .hasError());
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.themeCrossFade() != nullptr; }, 2000));
    // The palette is already dark while the overlay is up: the new theme applies at once and only
    // the old picture fades.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), testing::defaultTheme(true).pageBackground());
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.themeCrossFade() == nullptr; }, 2000));
  }
  qApp->setStyleSheet(styleSheet);
  QApplication::setPalette(palette);
}

}  // namespace
}  // namespace kestrova::ui
