#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "app/data/appearance_settings.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/subscription.h"
#include "app/state/navigation/navigation_provider.h"
#include "ui/shell/shell_controller.h"
#include "ui/shell/terms_gate.h"
#include "ui/shell/theme_cross_fade.h"
#include "ui/theme/app_theme.h"

class QApplication;
class QMenuBar;

namespace kestrova::ui {

class SystemColorScheme;

// What the app's root needs of its host.
struct AppRootOptions {
  WindowCloseController* closeController = nullptr;
  // Ends the process at once with status 0.
  std::function<void()> exitApp;
  // Runs after the shell's first frame: usage analytics, then the update service.
  std::function<void()> startServices;
  // A fixed appearance (screenshots); none follows the user's settings.
  std::optional<app::AppearanceSettings> appearance;
  // The app's state containers, which outlive the root; the terms gate, the shell, the account
  // button and the assistant bridge run on them.
  app::reactive::ProviderContainer* container = nullptr;
  // The shell's dialogs and the hooks other screens own.
  ShellControllerOptions shell;
  // Takes the window's menu bar once the shell is there; without it the window has none.
  std::function<void(QMenuBar*)> placeMenuBar;
};

// The window's content: the theme of the appearance settings applied to the application, the
// terms gate, and behind it the shell.
class AppRoot : public QWidget {
  Q_OBJECT

 public:
  AppRoot(QApplication& application, AppRootOptions options, QWidget* parent = nullptr);
  ~AppRoot() override;

  // None on a system the app does not run on.
  TermsGate* gate() const { return gate_; }
  // While a change of theme fades in.
  ThemeCrossFade* themeCrossFade() const { return crossFade_; }
  ShellController* shellController() const { return controller_; }

 private:
  void applyTheme();
  // The theme applied last.
  AppTheme currentTheme() const;
  app::SupportedPlatform platform() const;
  // The gate follows the stored acceptance; accepting records it there.
  void followTermsAcceptance();
  QWidget* buildShell();
  void placeMenuBar();
  QCoro::Task<void> openSettings(app::SettingsTab tab);

  QApplication& application_;
  AppRootOptions options_;
  std::unique_ptr<SystemColorScheme> systemColorScheme_;
  app::reactive::Subscription appearanceSubscription_;
  app::reactive::Subscription termsSubscription_;
  std::optional<std::pair<app::AppearanceSettings, bool>> appliedTheme_;
  TermsGate* gate_ = nullptr;
  ShellController* controller_ = nullptr;
  QPointer<ThemeCrossFade> crossFade_;
};

}  // namespace kestrova::ui
