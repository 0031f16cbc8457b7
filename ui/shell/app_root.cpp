/*
 * Builds the window's content and ties it to the application's state: the theme, the terms gate,
 * the shell and the menu bar. The constructor applies a theme first, then creates the gate and
 * feeds it the stored acceptance; the gate calls back into buildShell when it wants the shell.
 * buildShell fills the hooks of the shell's guards, creates the controller, puts the account
 * button and the impact bar in their slots and finally places the menu bar. State changes come
 * back through two container subscriptions and the system colour scheme's signal.
 */
#include "ui/shell/app_root.h"

#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

#include "app/services/app_error_log.h"
#include "app/services/app_update_check.h"
#include "app/services/terms_acceptance.h"
#include "app/state/bridge/assistant_bridge_provider.h"
#include "app/state/core/current_platform_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/check_for_app_updates.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/wheel_needs_focus.h"
#include "ui/dialogs/backup_actions.h"
#include "ui/shell/account_button.h"
#include "ui/shell/app_menu_bar.h"
#include "ui/shell/plan_impact_bar_host.h"
#include "ui/shell/theme_cross_fade.h"
#include "ui/shell/unsupported_platform_page.h"
#include "ui/text/texts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/system_color_scheme.h"

namespace kestrova::ui {

AppRoot::AppRoot(QApplication& application, AppRootOptions options, QWidget* parent)
    : QWidget(parent),
      application_(application),
      options_(std::move(options)),
      systemColorScheme_(std::make_unique<SystemColorScheme>(QApplication::palette())) {
  setObjectName(QStringLiteral("appRoot"));
  setAttribute(Qt::WA_StyledBackground);
  // Returning here leaves gate_ and controller_ null and starts no subscription, so callers of
  // those getters have to expect null.
  if (platform() == app::SupportedPlatform::unsupported) {
    // Nothing else of the app is built there, its theme included.
    auto* only = new QStackedLayout(this);
    only->addWidget(new UnsupportedPlatformPage([this] {
      if (options_.exitApp) options_.exitApp();
    }));
    return;
  }
  keepWheelForFocusedValues(application_);
  // A fixed appearance cannot change, so there is nothing to listen to; a dark or light switch of
  // the system still reaches applyTheme through the signal connected below.
  if (!options_.appearance) {
    appearanceSubscription_ =
        options_.container->listen(app::appearanceProvider, [this](const auto&, const auto&) { applyTheme(); });
  }
  applyTheme();
  connect(systemColorScheme_.get(), &SystemColorScheme::changed, this, [this] { applyTheme(); });
  auto* stack = new QStackedLayout(this);
  // Accepting only writes to the notifier. The gate itself moves on when the subscription in
  // followTermsAcceptance reports the new value.
  gate_ = new TermsGate([this] { return buildShell(); },
                        [this] { options_.container->notifier(app::termsAcceptanceProvider)->accept(); },
                        [this] {
                          if (options_.exitApp) options_.exitApp();
                        });
  stack->addWidget(gate_);
  new SnackBarHost(this);
  if (options_.container) app::startAssistantBridge(*options_.container);
  // Comes last, because terms accepted earlier make the gate build the shell within this very
  // call, and the theme, gate and snack bar host have to be there by then.
  followTermsAcceptance();
}

AppRoot::~AppRoot() = default;

// Runs at start, on a change of the appearance settings and on a change of the system scheme. The
// look is the pair of settings and dark flag: with the same settings, dark going from false to
// true restyles, while a repeated signal with the same pair returns early.
void AppRoot::applyTheme() {
  const app::AppearanceSettings appearance =
      options_.appearance ? *options_.appearance : options_.container->read(app::appearanceProvider);
  const bool dark = systemColorScheme_->prefersDark();
  // Restyling every widget is costly: only a change of look does it.
  if (appliedTheme_ == std::pair(appearance, dark)) return;
  // A shown window passes from the old look to the new one; the first look is there at once.
  const bool blend = appliedTheme_.has_value() && isVisible();
  // The picture has to be taken before applyTo; afterwards the widgets already show the new look
  // and there would be nothing to fade from.
  QPixmap before;
  if (blend) {
    // A fade still running is part of what shows now, and goes with it.
    before = grab();
    if (crossFade_) delete crossFade_;
  }
  // Stored before currentTheme() is called, as that reads the theme from here.
  appliedTheme_ = std::pair(appearance, dark);
  currentTheme().applyTo(application_);
  if (blend) crossFade_ = new ThemeCrossFade(std::move(before), this);
}

// Needs applyTheme to have run once, since the optional is read unchecked; the constructor sees to
// that before the gate exists.
AppTheme AppRoot::currentTheme() const {
  return themeFor(appliedTheme_->first, appliedTheme_->second, platform());
}

// The container's value wins, so an override of the provider decides; without a container the
// running system is asked.
app::SupportedPlatform AppRoot::platform() const {
  return options_.container ? options_.container->read(app::currentPlatformProvider) : app::runningPlatform();
}

void AppRoot::followTermsAcceptance() {
  const auto show = [this](const app::reactive::AsyncValue<std::optional<app::TermsAcceptance>>& acceptance) {
    gate_->setState(termsGateState(acceptance), QString::fromStdString(app::termsEffectiveDateLabel()));
  };
  // The listener keeps its own copy of `show`. Later changes arrive here, and the read below gives
  // the gate its starting state.
  termsSubscription_ =
      options_.container->listen(app::termsAcceptanceProvider, [show](const auto&, const auto& next) { show(next); });
  show(options_.container->read(app::termsAcceptanceProvider));
}

QWidget* AppRoot::buildShell() {
  // Works on a copy of the host's options. The hooks assigned below replace whatever the host put
  // there, while others, such as the guards' `ask`, pass through untouched.
  ShellControllerOptions shell = options_.shell;
  shell.guards.closeController = options_.closeController;
  app::reactive::ProviderContainer* container = options_.container;
  // Captures the container rather than the root, as the container outlives the root.
  shell.guards.stopAssistantBridge = [container] { return app::stopAssistantBridge(*container); };
  shell.guards.showMessage = [this](const QString& message) { showSnackBar(this, message); };
  shell.guards.showUnexpectedError = [this](const std::exception& error, const QString& action) {
    // Told from inside the handler of the failure, which keeps the error's own type.
    const std::exception_ptr current = std::current_exception();
    // With no exception in flight, make_exception_ptr copies the error as a plain std::exception
    // and its derived type is lost; that is why the current exception is preferred.
    app::reportUnexpectedError(action.toStdString(), current ? current : std::make_exception_ptr(error));
    showSnackBar(this, Texts::unexpectedErrorMessage(action));
  };
  shell.theme = [this] { return currentTheme(); };
  controller_ = new ShellController(*options_.container, std::move(shell), this);
  controller_->shell()->accountSlot()->layout()->addWidget(new AccountButton(*options_.container));
  auto* impactBar = new PlanImpactBarHost(*options_.container);
  AppShell* appShell = controller_->shell();
  // Set once by hand, since the signal connected below only brings later values.
  impactBar->setHeightLimit(appShell->impactBarHeightLimit());
  connect(appShell, &AppShell::impactBarHeightLimitChanged, impactBar, &PlanImpactBarHost::setHeightLimit);
  appShell->impactBarSlot()->layout()->addWidget(impactBar);
  // Needs controller_, whose callbacks and guards the menu items use.
  placeMenuBar();
  // The start-up services run after the shell's first frame and hold nothing up.
  QTimer::singleShot(0, this, [this] {
    if (options_.startServices) options_.startServices();
  });
  return controller_->shell();
}

void AppRoot::placeMenuBar() {
  if (!options_.placeMenuBar) return;
  // The items hold copies of these callbacks, so they make the same requests as the shell's own
  // controls.
  const ShellCallbacks requests = controller_->callbacks();
  const auto open = [requests](ShellDestination destination) {
    return [requests, destination] {
      if (requests.openDestination) requests.openDestination(destination);
    };
  };
  // Wraps a backup coroutine as a plain callback. The QPointer turns null if the root goes away
  // while the task is still waiting, and QCoro::connect ties the continuation to the root.
  const auto backupAction = [this](auto action) {
    return [this, action] {
      if (options_.container) QCoro::connect(action(QPointer<QWidget>(this), *options_.container), this, [] {});
    };
  };
  // Quit goes through the guards' onWindowClose, so unsaved changes are asked about as on any
  // other close. The two settings items differ only in the tab they open.
  AppMenuActions actions{
      .quit = [this] { controller_->guards().onWindowClose(); },
      .newPlan = requests.createPlan,
      .exportData = backupAction(exportAppBackup),
      .importData = backupAction(importAppBackup),
      .openDashboard = open(ShellDestination::dashboard),
      .openSettings = [this] { QCoro::connect(openSettings(app::SettingsTab::household), this, [] {}); },
      .openHelp = open(ShellDestination::help),
      .openWhatsNew = [this] { QCoro::connect(openSettings(app::SettingsTab::about), this, [] {}); },
  };
  if (options_.container) {
    // An empty check means updates are off; leaving checkForUpdates unset makes buildAppMenuBar
    // drop the item.
    if (app::AppUpdateCheck check = options_.container->read(app::appUpdateCheckProvider)) {
      actions.checkForUpdates = [this, check] { checkForAppUpdates(this, check); };
    }
  }
  QMenuBar* bar = buildAppMenuBar(actions);
  // The menu bar lives as long as the shell does.
  connect(controller_->shell(), &QObject::destroyed, bar, &QObject::deleteLater);
  options_.placeMenuBar(bar);
}

// The settings page on the given tab, after the leave checks.
QCoro::Task<void> AppRoot::openSettings(app::SettingsTab tab) {
  // Navigation can wait on the leave checks, so this is a coroutine that the menu callbacks start
  // without blocking.
  QCoro::Task<bool> opening = options_.container->notifier(app::navigatorProvider)->openSettings(tab);
  co_await std::move(opening);
}

}  // namespace kestrova::ui
