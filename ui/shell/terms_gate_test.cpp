/*
 * Runs a whole app root over scratch settings and checks which page the terms gate shows and what
 * starts behind it. Most tests write an acceptance into the settings, build the root, click a
 * button found by its object name and then read the gate's state, the settings and the counters.
 * One replaces the acceptance provider with a read that the test finishes itself, to see the gate
 * before and after loading. The last covers a platform on which no gate is built.
 */
#include "ui/shell/terms_gate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "app/reactive/reactive_test_support.h"
#include "app/services/terms_acceptance.h"
#include "app/services/user_defaults.h"
#include "app/state/core/current_platform_provider.h"
#include "app/state/core/tavorin_database_provider.h"
#include "app/workers/completer.h"
#include "engine/base/errors.h"
#include "ui/shell/app_root.h"

namespace kestrova::ui {
namespace {

// An app root over a scratch settings file and an in-memory database; counts what starts
// behind the gate.
struct RootFixture {
  // Declared first and so removed last, after the settings object that writes its file into this
  // folder.
  QTemporaryDir folder;
  std::shared_ptr<QSettings> defaults =
      std::make_shared<QSettings>(folder.filePath("kestrova.conf"), QSettings::IniFormat);
  // Its initializer calls withScratchState, which reads defaults, so it has to stay declared below
  // that member.
  app::reactive::ProviderContainer container;
  int exits = 0;
  int servicesStarted = 0;
  // Declared last and so destroyed first, because the root holds a pointer to the container above.
  std::unique_ptr<AppRoot> root;

  explicit RootFixture(const std::map<QString, QString>& stored,
                       app::SupportedPlatform platform = app::SupportedPlatform::linux,
                       std::vector<app::reactive::Override> overrides = {})
      : container(withScratchState(platform, std::move(overrides))) {
    // The values must be in place before the root is built, since the gate's state is checked
    // right after construction.
    for (const auto& [key, value] : stored) defaults->setValue(key, value);
    // The cast relies on the test program having created a QApplication, not a bare
    // QCoreApplication.
    root = std::make_unique<AppRoot>(
        *static_cast<QApplication*>(QCoreApplication::instance()),
        AppRootOptions{
            .exitApp = [this] { ++exits; }, .startServices = [this] { ++servicesStarted; }, .container = &container});
  }
  // Adds the scratch database, platform and settings to the overrides a test passes in, so no test
  // reaches the user's own data.
  std::vector<app::reactive::Override> withScratchState(app::SupportedPlatform platform,
                                                        std::vector<app::reactive::Override> overrides) const {
    overrides.push_back(app::tavorinDatabaseProvider.overrideWithValue(
        std::make_shared<app::TavorinDatabase>(app::TavorinDatabase::inMemory())));
    overrides.push_back(app::currentPlatformProvider.overrideWithValue(platform));
    overrides.push_back(app::userDefaultsProvider.overrideWithValue(defaults));
    return overrides;
  }
  // Empty when there is no terms page, which is what the table expects once the gate is open.
  QString title() const {
    auto* label = root->findChild<QLabel*>("terms-gate-title");
    return label ? label->text() : QString();
  }
  QString body() const {
    auto* label = root->findChild<QLabel*>("terms-gate-body");
    return label ? label->text() : QString();
  }
};

TEST(TermsGateTest, StoredAcceptanceDecidesThePage) {
  struct Case {
    std::map<QString, QString> stored;
    TermsGate::State state;
    const char* title;
  };
  // An acceptance counts only when it is complete: a version without a time, or with the
  // unreadable time "yesterday", gives the first-use page even though the version is the current
  // one. A complete acceptance of an older version gives the changed page.
  const Case cases[] = {
      {{}, TermsGate::State::firstUse, "Before you start"},
      {{{"legal.termsVersionAccepted", "2026-10-08"}}, TermsGate::State::firstUse, "Before you start"},
      {{{"legal.termsVersionAccepted", "2026-10-08"}, {"legal.termsAcceptedAt", "yesterday"}},
       TermsGate::State::firstUse,
       "Before you start"},
      {{{"legal.termsVersionAccepted", "2025-01-01"}, {"legal.termsAcceptedAt", "2025-01-02T08:00:00.000Z"}},
       TermsGate::State::changed,
       "Our Terms of Service have changed"},
      {{{"legal.termsVersionAccepted", "2026-10-08"}, {"legal.termsAcceptedAt", "2026-11-02T08:00:00.000Z"}},
       TermsGate::State::open,
       ""},
  };
  for (const Case& c : cases) {
    RootFixture f(c.stored);
    EXPECT_EQ(f.root->gate()->state(), c.state) << c.title;
    EXPECT_EQ(f.title().toStdString(), c.title);
  }
  // The stored time has no milliseconds here, unlike in the table, and is still accepted. The body
  // names the date of the current terms, not that of the accepted version.
  RootFixture changed(
      {{"legal.termsVersionAccepted", "2025-01-01"}, {"legal.termsAcceptedAt", "2025-01-02T08:00:00Z"}});
  EXPECT_EQ(changed.body().toStdString(),
            "The updated Terms of Service took effect on October 8, 2026. Review them to keep using Kestrova.");
}

TEST(TermsGateTest, NothingStartsBeforeAgreeAndContinue) {
  RootFixture f({});
  f.root->show();
  // Runs what showing the root has queued, so that a service start waiting there would be counted
  // by the next check.
  QCoreApplication::processEvents();
  EXPECT_EQ(f.servicesStarted, 0);
  EXPECT_EQ(f.root->shellController(), nullptr);
  auto* accept = f.root->findChild<QPushButton*>("terms-accept");
  ASSERT_NE(accept, nullptr);
  // A widget has focus only in an active window, and a test run may never get its window
  // activated, so that case passes too.
  EXPECT_TRUE(accept->hasFocus() || !f.root->isActiveWindow());
  // click() calls the connected handlers before it returns, so the gate is already open on the
  // next line without an event loop turn.
  accept->click();
  EXPECT_EQ(f.root->gate()->state(), TermsGate::State::open);
  EXPECT_NE(f.root->shellController(), nullptr);
  // Start-up may be queued behind the click, so the counter is read after the event loop has
  // turned.
  QCoreApplication::processEvents();
  EXPECT_EQ(f.servicesStarted, 1);
  EXPECT_EQ(f.defaults->value("legal.termsVersionAccepted").toString(), "2026-10-08");
  EXPECT_TRUE(
      QDateTime::fromString(f.defaults->value("legal.termsAcceptedAt").toString(), Qt::ISODateWithMs).isValid());
}

// Accepting goes through the acceptance state, so what watches it (the Settings page's line)
// sees the new acceptance at once.
TEST(TermsGateTest, AcceptingRecordsTheAcceptanceWhereTheRestOfTheAppReadsIt) {
  RootFixture f({{"legal.termsVersionAccepted", "2025-01-01"}, {"legal.termsAcceptedAt", "2025-01-02T08:00:00.000Z"}});
  // Stands in for a page that watches the acceptance, and is held until the test ends so that the
  // provider has a listener throughout.
  const app::reactive::Subscription watching = f.container.listen(app::termsAcceptanceProvider, [](auto&&, auto&&) {});
  ASSERT_TRUE(f.container.read(app::termsAcceptanceProvider).value());
  EXPECT_EQ(f.container.read(app::termsAcceptanceProvider).value()->acceptedVersion, "2025-01-01");
  EXPECT_EQ(f.root->gate()->state(), TermsGate::State::changed);

  f.root->findChild<QPushButton*>("terms-accept")->click();
  const std::optional<app::TermsAcceptance> accepted = f.container.read(app::termsAcceptanceProvider).value();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->acceptedVersion, "2026-10-08");
  EXPECT_EQ(f.root->gate()->state(), TermsGate::State::open);
  // The settings and the provider must hold the same moment, which shows that one acceptance
  // reached both.
  EXPECT_EQ(f.defaults->value("legal.termsAcceptedAt").toString().toStdString(),
            accepted->acceptedAt.toIso8601String());
}

// An acceptance read that ends when the test says so.
using AcceptanceRead = app::workers::Completer<std::optional<app::TermsAcceptance>>;
// Stays loading until its completer is settled. The provider override captures a copy of the
// completer, yet settling the test's own one ends this read, as the copies share one outcome. A
// failure is rethrown by the co_await and becomes the provider's error.
class AwaitedAcceptance : public app::TermsAcceptanceNotifier {
 public:
  explicit AwaitedAcceptance(AcceptanceRead read) : read_(std::move(read)) {}
  QCoro::Task<std::optional<app::TermsAcceptance>> build(app::reactive::Ref&) override {
    QCoro::Task<std::optional<app::TermsAcceptance>> reading = read_.future();
    co_return co_await std::move(reading);
  }

 private:
  AcceptanceRead read_;
};

TEST(TermsGateTest, TheGateIsBlankWhileTheAcceptanceLoadsThenShowsWhatWasRead) {
  struct Case {
    const char* name;
    std::function<void(AcceptanceRead&)> settle;
    TermsGate::State state;
  };
  // The time is the same for both versions, so the version is what separates the open row from the
  // changed one.
  const auto acceptanceOf = [](const char* version) {
    return std::optional(app::TermsAcceptance{version, engine::DateTime::utc(2026, 11, 2)});
  };
  const Case cases[] = {
      {"current", [&](AcceptanceRead& read) { read.complete(acceptanceOf("2026-10-08")); }, TermsGate::State::open},
      {"older", [&](AcceptanceRead& read) { read.complete(acceptanceOf("2025-01-01")); }, TermsGate::State::changed},
      {"none", [](AcceptanceRead& read) { read.complete(std::nullopt); }, TermsGate::State::firstUse},
      {"unreadable", [](AcceptanceRead& read) { read.fail(std::make_exception_ptr(engine::StateError("unreadable"))); },
       TermsGate::State::firstUse},
  };
  for (const Case& c : cases) {
    AcceptanceRead read;
    // The settings stay empty, so the gate's state can come only from the read that the test
    // controls.
    RootFixture f(
        {}, app::SupportedPlatform::linux,
        {app::termsAcceptanceProvider.overrideWith([read] { return std::make_shared<AwaitedAcceptance>(read); })});
    EXPECT_EQ(f.root->gate()->state(), TermsGate::State::loading) << c.name;
    // "terms-gate" names the acceptance page, not the gate around it, so finding none means that
    // no terms flash up during loading.
    EXPECT_EQ(f.root->findChild<QWidget*>("terms-gate"), nullptr) << c.name;
    c.settle(read);
    // The outcome reaches the gate through queued turns, so the state is checked after they have
    // run.
    app::reactive::testing::runQueuedTurns();
    EXPECT_EQ(f.root->gate()->state(), c.state) << c.name;
    // The shell exists only behind an open gate; in the other three rows it must not have been
    // built.
    EXPECT_EQ(f.root->shellController() != nullptr, c.state == TermsGate::State::open) << c.name;
  }
}

// Quitting only calls the exit callback, here a counter, so the root lives on and the test can
// check that no acceptance was written and no service started.
TEST(TermsGateTest, QuitExitsWithoutStoring) {
  RootFixture f({});
  f.root->findChild<QPushButton*>("terms-quit")->click();
  EXPECT_EQ(f.exits, 1);
  EXPECT_FALSE(f.defaults->contains("legal.termsVersionAccepted"));
  EXPECT_EQ(f.servicesStarted, 0);
}

// On a system the app does not run on, only the notice is built; "Exit" ends the app.
TEST(TermsGateTest, AnUnsupportedSystemGetsOnlyTheNotice) {
  RootFixture f({}, app::SupportedPlatform::unsupported);
  // The gate is not merely hidden: both the accessor and a search of the widget tree come back
  // empty, and the notice's exit button uses the same exit callback.
  EXPECT_EQ(f.root->gate(), nullptr);
  EXPECT_EQ(f.root->findChild<TermsGate*>(), nullptr);
  ASSERT_NE(f.root->findChild<QWidget*>("unsupported-platform-page"), nullptr);
  f.root->findChild<QPushButton*>("unsupported-platform-exit")->click();
  EXPECT_EQ(f.exits, 1);
  EXPECT_EQ(f.servicesStarted, 0);
}

}  // namespace
}  // namespace kestrova::ui
