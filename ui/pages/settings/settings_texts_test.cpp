/*
 * Checks the wording that the settings cards show, partly through the functions that build a text
 * and partly by building a card and searching its labels. Tests with local times first switch the
 * process to a fixed zone, so their results do not depend on the machine. Tests of cards override
 * a provider in a container of their own where the text depends on a service, and then look for
 * what appears and what must not.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <ctime>

#include "app/data/backup/app_backup_service.h"
#include "app/services/analytics_service.h"
#include "app/services/app_update_check.h"
#include "app/services/app_version_info.h"
#include "app/services/release_config.h"
#include "app/state/core/state_test_support.h"
#include "ui/controls/snack_bar.h"
#include "ui/pages/cards/assistant_access_card.h"
#include "ui/pages/settings/about_section.h"
#include "ui/pages/settings/backup_restore_card.h"
#include "ui/pages/settings/success_rate_target_card.h"

namespace kestrova::ui {
namespace {

// Runs under a zone five hours west of UTC, then back under the one before.
class WestOfUtc {
 public:
  // The old value is copied before setenv, which may overwrite what getenv returned. In this
  // notation a positive number lies west, so 5 means UTC minus five hours, and with no summer time
  // named the offset holds all year. tzset makes the C library take up the change.
  WestOfUtc() : before_(std::getenv("TZ") ? std::getenv("TZ") : "") {
    setenv("TZ", "XXX5", 1);
    tzset();
  }
  ~WestOfUtc() {
    setenv("TZ", before_.c_str(), 1);
    tzset();
  }

 private:
  std::string before_;
};

// Searches labels at any depth and accepts a part of their text, so a sentence may stand inside a
// longer paragraph. Hidden labels count too, which lets a card be checked without showing it.
bool showsText(const QWidget& root, const QString& text) {
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    if (label->text().contains(text)) return true;
  }
  return false;
}

TEST(SettingsTextsTest, TheTargetIsRecommendedOnlyAtNinetyPercent) {
  EXPECT_EQ(successRateTargetText(90), "90% recommended");
  EXPECT_EQ(successRateTargetText(85), "85%");
  EXPECT_EQ(successRateTargetText(100), "100%");
}

TEST(SettingsTextsTest, TheAcceptanceShowsTheEffectiveDateAndTheLocalDayOfTheStoredMoment) {
  // Has to live until the texts are built, since its destructor ends the zone.
  const WestOfUtc zone;
  struct Case {
    const char* what;
    app::TermsAcceptance acceptance;
    QString text;
  };
  const std::vector<Case> cases{
      // 02:30 UTC on the 9th is 21:30 on the 8th five hours west.
      {"late in the UTC day",
       {"2026-10-08", engine::DateTime::utc(2026, 10, 9, 2, 30)},
       "You accepted the Terms of Service (effective October 8, 2026) on October 8, 2026."},
      {"a version that is no date",
       {"v2", engine::DateTime::utc(2027, 1, 1, 12)},
       "You accepted the Terms of Service (effective v2) on January 1, 2027."},
  };
  for (const Case& c : cases) EXPECT_EQ(termsAcceptedText(c.acceptance), c.text) << c.what;
}

// Entry i is stored at 14:05 UTC less i minutes, which is 9:05 local time for the first and 9:01
// for the fifth. Entries 5 and 6 must be left out.
TEST(SettingsTextsTest, ActivityListsTheFiveNewestWithTheirTimeOfDay) {
  const WestOfUtc zone;
  std::vector<app::AssistantActivity> log;
  for (int i = 0; i < 7; ++i) {
    // Newest first; the first at five past nine in the morning, local time.
    log.push_back({engine::DateTime::utc(2026, 3, 2, 14, 5 - i), "Read your plans " + std::to_string(i)});
  }
  // Newer locale data puts a narrow no-break space before "AM".
  const auto plain = [](QString line) { return line.replace(QChar(0x202F), QLatin1Char(' ')); };
  const std::vector<QString> american =
      recentAssistantActivityLines(log, QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_EQ(american.size(), 5u);
  EXPECT_EQ(plain(american.front()), "9:05 AM  Read your plans 0");
  EXPECT_EQ(plain(american.back()), "9:01 AM  Read your plans 4");
  // The same moments under a locale with a 24-hour clock get a leading zero and no "AM", so the
  // format has to come from the locale passed in.
  const std::vector<QString> british =
      recentAssistantActivityLines(log, QLocale(QLocale::English, QLocale::UnitedKingdom));
  EXPECT_EQ(british.front(), "09:05  Read your plans 0");
}

using SettingsCardsTest = app::testing::StateTest;

TEST_F(SettingsCardsTest, TheBackupCardNamesTheAppsFileMenu) {
  const BackupRestoreCard card(*container);
  EXPECT_TRUE(showsText(card, "Export and import are also available from the app's File menu."));
  EXPECT_FALSE(showsText(card, "macOS"));
}

// The usage statement always tells what the app would send, and says so when it sends nothing.
TEST_F(SettingsCardsTest, TheUsageStatementTellsWhatIsSentAndWhetherItIsOn) {
  for (const bool on : {false, true}) {
    // The lambda is called on the spot, so the override receives a finished service. The two
    // rounds differ in the app key alone, and an empty key is what turns the events off.
    const auto scoped = makeContainer({app::analyticsServiceProvider.overrideWithValue([on] {
      auto service = std::make_shared<app::AnalyticsService>(std::make_shared<app::HostedAnalyticsClient>(),
                                                             [] { return std::filesystem::temp_directory_path(); });
      app::ReleaseConfig config;
      config.analyticsAppKey = on ? "test-key" : "";
      config.analyticsEndpoint = "http://127.0.0.1:9";
      service->initialize(config);
      return service;
    }())});
    const AboutSection about(*scoped);
    EXPECT_TRUE(showsText(about, "App usage information"));
    EXPECT_TRUE(showsText(about, "each page you open"));
    EXPECT_TRUE(showsText(about, "never include financial records"));
    // The two statements exclude each other: one must be there exactly when the other is not.
    EXPECT_EQ(showsText(about, "Usage events are off"), !on);
    EXPECT_EQ(showsText(about, "Kestrova sends anonymous usage events"), on);
  }
}

}  // namespace
// Updates off in the build: no button; on: the button runs the build's check and says when it
// could not start.
TEST_F(SettingsCardsTest, CheckForUpdatesShowsOnlyWhenTheBuildChecksAndSaysWhenItCannotStart) {
  struct Case {
    bool enabled;
    bool starts;
    const char* message;
  };
  for (const Case& c : {Case{false, false, ""}, Case{true, true, ""},
                        Case{true, false, "Couldn't check for updates right now. Try again later."}}) {
    int checks = 0;
    app::AppUpdateCheck check;
    // Left empty when updates are off, which is what hides the button. Otherwise the call is
    // counted first and the case's answer returned after the comma.
    if (c.enabled) check = [&checks, starts = c.starts] { return ++checks, starts; };
    const auto scoped = makeContainer({app::appUpdateCheckProvider.overrideWithValue(check)});
    // The version is loaded before the section is built, so the section does not start while it is
    // still being read.
    app::reactive::testing::waitForOutcome(scoped->readFuture(app::appVersionInfoProvider));
    // Declared after the container, so the window and the section inside it are destroyed first,
    // while the container they use still exists.
    QWidget window;
    // As the app's root holds one.
    const SnackBarHost* host = new SnackBarHost(&window);
    auto* about = new AboutSection(*scoped, &window);
    (new QVBoxLayout(&window))->addWidget(about);
    window.show();
    app::testing::runQueuedTurns();
    auto* button = about->findChild<QPushButton*>(QStringLiteral("settings-check-for-updates"));
    ASSERT_EQ(button != nullptr, c.enabled) << c.starts;
    if (!button) continue;
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Check for Updates…"));
    button->click();
    EXPECT_EQ(checks, 1);
    // A hidden host counts as an empty message, so a check that starts must show no snack bar at
    // all.
    EXPECT_EQ(host->isVisible() ? host->text().toStdString() : std::string(), c.message) << c.starts;
  }
}

// A backup names the version About shows, not a number of its own.
TEST(SettingsVersionTest, ABackupNamesTheVersionAboutShows) {
  // Both sides are full labels, so a change to one version source without the other fails here.
  EXPECT_EQ(std::string(app::AppBackupService::appVersion), app::installedAppVersionInfo().fullLabel());
}

}  // namespace kestrova::ui
