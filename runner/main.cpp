// The program kestrova: the application, its one window with the app inside, and the rule that
// a quit request ends the process only once the app has approved it.
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/reactive/provider_container.h"
#include "app/services/app_error_log.h"
#include "app/services/user_defaults.h"
#include "app/state/app_launch_analytics.h"
#include "app/state/current_platform_provider.h"
#include "app/update/app_update_service.h"
#include "runner/main_window.h"
#include "runner/signal_pipe.h"
#include "runner/termination_decision.h"
#include "runner/window_geometry.h"
#include "runner/window_state_service.h"
#include "ui/shell/app_root.h"
#include "ui/shell/dialog_asker.h"
#include "ui/shell/policy_links.h"
#include "ui/text/texts.h"

namespace {

using namespace kestrova;

// An exception that escapes an event handler is recorded, never carried across Qt's dispatch.
class KestrovaApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    return app::deliverReportingErrors([&] { return QApplication::notify(receiver, event); });
  }
};

// The application-support folder ($XDG_DATA_HOME/kestrova or ~/.local/share/kestrova), readable
// by the user only.
void prepareDataFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Announces a newer release; the user may open its download page. Nothing is downloaded here.
void announceUpdates(app::AppUpdateService& updates, QWidget* window) {
  QObject::connect(&updates, &app::AppUpdateService::updateAvailable, window,
                   [&updates, window](const app::AppcastRelease& release, bool) {
                     ui::DialogQuestion question{.key = QStringLiteral("update-available"),
                                         .title = QStringLiteral("Kestrova %1 is available").arg(release.version),
                                         .text = QStringLiteral("Open the download page to get the new version."),
                                         .buttons = {QStringLiteral("Not now"), QStringLiteral("Open download page")},
                                         .filledButton = 1};
                     QCoro::connect(ui::askWithDialog(window, question), window, [&updates, release](std::optional<int> answer) {
                       if (answer == 1) updates.openDownloadPage(release);
                     });
                   });
}

// The default size centred on the display, until the saved bounds are read.
void placeWindow(runner::MainWindow& window) {
  window.setMinimumSize(runner::minimumWindowSize);
  const QScreen* screen = window.screen();
  const std::optional<QSize> display =
      screen ? std::optional<QSize>(screen->availableGeometry().size()) : std::nullopt;
  if (const std::optional<QSize> size = runner::defaultWindowSize(display)) {
    window.resize(*size);
    const QRect area = screen->availableGeometry();
    window.move(area.center() - QPoint(size->width() / 2, size->height() / 2));
  }
}

// Shows the window where the user left it, then saves its bounds as they change. A keyring that
// is slow to give the stored data's key holds up the saved bounds, never the window.
void configureAndShowWindow(runner::MainWindow& window, runner::WindowStateService& windowState) {
  placeWindow(window);
  const auto showOnce = [shown = QPointer<runner::MainWindow>(&window)] {
    if (!shown || shown->isVisible()) return;
    shown->show();
    shown->activateWindow();
  };
  QTimer::singleShot(std::chrono::seconds(1), &window, showOnce);
  QCoro::connect(windowState.restoreSavedState(), &window, [&windowState, showOnce] {
    windowState.startPersisting();
    showOnce();
  });
}

}  // namespace

int main(int argc, char** argv) {
  KestrovaApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kestrova"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(ui::Texts::appTitle));
  QApplication::setDesktopFileName(QStringLiteral("kestrova"));
  QApplication::setQuitOnLastWindowClosed(true);
  prepareDataFolder();
  app::installErrorLogHooks();
  // The app's state; it outlives the window, whose screens watch it.
  app::reactive::ProviderContainer container({app::analyticsEventSinkToService()});
  auto* window = new runner::MainWindow;
  window->setWindowTitle(QString::fromUtf8(ui::Texts::appTitle));
  window->setWindowIcon(ui::appIcon());
  app::AppUpdateService updates(QStringLiteral(KESTROVA_VERSION), [](const QUrl& url) { return QDesktopServices::openUrl(url); });
  announceUpdates(updates, window);
  const app::AppUpdateInitConfig updateConfig = app::buildUpdateConfig(
      container.read(app::currentPlatformProvider) != app::SupportedPlatform::unsupported,
      QStringLiteral(KESTROVA_UPDATE_FEED));
  std::function<bool()> checkForUpdates;
  if (updateConfig.enabled) checkForUpdates = [&updates] { return updates.checkForUpdatesInteractively(); };
  auto* root = new ui::AppRoot(application, {.userDefaults = container.read(app::userDefaultsProvider),
                                             .closeController = window,
                                             .exitApp = [] { QCoreApplication::exit(0); },
                                             // Analytics first, then updates.
                                             .startServices =
                                                 [&container, &updates, updateConfig] {
                                                   app::startUsageAnalytics(container);
                                                   updates.initialize(updateConfig);
                                                 },
                                             .container = &container,
                                             .placeMenuBar = [window](QMenuBar* bar) { window->setMenuBar(bar); },
                                             .checkForUpdates = checkForUpdates});
  window->setCentralWidget(root);
  runner::WindowStateService windowState(*window, container);
  configureAndShowWindow(*window, windowState);

  // Signals and the session manager ask like any other quit: approved ends now, otherwise the
  // window gets a close request that the app's close sequence answers.
  runner::SignalPipe signalPipe({SIGTERM, SIGINT, SIGHUP});
  const auto quitRequested = [] {
    if (runner::applicationShouldTerminate(QApplication::topLevelWidgets()) == runner::TerminationReply::terminateNow) {
      QCoreApplication::exit(0);
      return true;
    }
    return false;
  };
  QObject::connect(&signalPipe, &runner::SignalPipe::received, &application, [quitRequested](int) { quitRequested(); });
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                   [quitRequested](QSessionManager& manager) {
                     if (!quitRequested() && manager.allowsInteraction()) manager.cancel();
                   });

  const QPointer<runner::MainWindow> openWindow(window);
  const int status = QApplication::exec();
  // A window still open at exit goes before the state its screens watch.
  delete openWindow.data();
  return status;
}
