#include "runner/kestrova_program.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <csignal>

#include "app/reactive/provider_container.h"
#include "app/services/app_error_log.h"
#include "app/services/app_update_check.h"
#include "app/state/backup/backup_service_providers.h"
#include "app/state/core/app_launch_analytics.h"
#include "app/state/core/supported_platform.h"
#include "app/update/app_update_service.h"
#include "runner/signal_pipe.h"
#include "runner/termination_decision.h"
#include "runner/window_geometry.h"
#include "runner/window_state_service.h"
#include "ui/dialogs/backup_file_dialogs.h"
#include "ui/dialogs/dialog_asker.h"
#include "ui/dialogs/policy_links.h"
#include "ui/shell/app_root.h"
#include "ui/text/texts.h"

namespace kestrova::runner {
namespace {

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
  QObject::connect(
      &updates, &app::AppUpdateService::updateAvailable, window,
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
void placeWindow(MainWindow& window) {
  window.setMinimumSize(minimumWindowSize);
  const QScreen* screen = window.screen();
  const std::optional<QSize> display = screen ? std::optional<QSize>(screen->availableGeometry().size()) : std::nullopt;
  if (const std::optional<QSize> size = defaultWindowSize(display)) {
    window.resize(*size);
    const QRect area = screen->availableGeometry();
    window.move(area.center() - QPoint(size->width() / 2, size->height() / 2));
  }
}

// Shows the window where the user left it, then saves its bounds as they change. A keyring that
// is slow to give the stored data's key holds up the saved bounds, never the window.
void configureAndShowWindow(MainWindow& window, WindowStateService& windowState) {
  placeWindow(window);
  const auto showOnce = [shown = QPointer<MainWindow>(&window)] {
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

// A quit request asks like any other quit: approved ends now, otherwise the window gets a close
// request that the app's close sequence answers. Whether it ended now.
bool requestQuit() {
  if (applicationShouldTerminate(QApplication::topLevelWidgets()) == TerminationReply::terminateNow) {
    QCoreApplication::exit(0);
    return true;
  }
  return false;
}

}  // namespace

KestrovaApplication::KestrovaApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("kestrova"));
  setApplicationDisplayName(QString::fromUtf8(ui::Texts::appTitle));
  setDesktopFileName(QStringLiteral("kestrova"));
  setQuitOnLastWindowClosed(true);
  app::installErrorLogHooks();
}

bool KestrovaApplication::notify(QObject* receiver, QEvent* event) {
  return app::deliverReportingErrors([&] { return QApplication::notify(receiver, event); });
}

KestrovaProgram::KestrovaProgram(QApplication& application) {
  prepareDataFolder();
  window_ = new MainWindow;
  window_->setWindowTitle(QString::fromUtf8(ui::Texts::appTitle));
  window_->setWindowIcon(ui::appIcon());
  updates_ = std::make_unique<app::AppUpdateService>(QStringLiteral(KESTROVA_VERSION),
                                                     [](const QUrl& url) { return QDesktopServices::openUrl(url); });
  announceUpdates(*updates_, window_);
  const app::AppUpdateInitConfig updateConfig = app::buildUpdateConfig(
      app::runningPlatform() != app::SupportedPlatform::unsupported, QStringLiteral(KESTROVA_UPDATE_FEED));
  app::AppUpdateCheck checkForUpdates;
  app::AppUpdateService& updates = *updates_;
  if (updateConfig.enabled) checkForUpdates = [&updates] { return updates.checkForUpdatesInteractively(); };
  container_ = std::make_unique<app::reactive::ProviderContainer>(std::vector{
      app::analyticsEventSinkToService(),
      // The system's open and save panels, over the window.
      app::backupFilePanelsProvider.overrideWithValue(std::make_shared<ui::BackupFileDialogs>(window_.data())),
      // The menu's and About's "Check for Updates…".
      app::appUpdateCheckProvider.overrideWithValue(checkForUpdates)});
  app::reactive::ProviderContainer& container = *container_;
  MainWindow* window = window_.data();
  auto* root = new ui::AppRoot(application, {.closeController = window,
                                             .exitApp = [] { QCoreApplication::exit(0); },
                                             // Analytics first, then updates.
                                             .startServices =
                                                 [&container, &updates, updateConfig] {
                                                   app::startUsageAnalytics(container);
                                                   updates.initialize(updateConfig);
                                                 },
                                             .container = &container,
                                             .placeMenuBar = [window](QMenuBar* bar) { window->setMenuBar(bar); }});
  window_->setCentralWidget(root);
  windowState_ = std::make_unique<WindowStateService>(*window_, container);
  configureAndShowWindow(*window_, *windowState_);

  signalPipe_ = std::make_unique<SignalPipe>(std::initializer_list<int>{SIGTERM, SIGINT, SIGHUP});
  QObject::connect(signalPipe_.get(), &SignalPipe::received, &application, [](int) { requestQuit(); });
  QObject::connect(&application, &QGuiApplication::commitDataRequest, signalPipe_.get(), [](QSessionManager& manager) {
    if (!requestQuit() && manager.allowsInteraction()) manager.cancel();
  });
}

KestrovaProgram::~KestrovaProgram() {
  // A window still open at exit goes before the state its screens watch.
  delete window_.data();
}

}  // namespace kestrova::runner
