#pragma once

#include <optional>

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"
#include "engine/base/enum_names.h"

namespace kestrova::app {

// The pages of the main window.
enum class ShellDestination { dashboard, currentFinancials, history, solver, planWorkspace, help, settings };

inline constexpr engine::EnumNames<ShellDestination, 7> shellDestinationNames{
    "ShellDestination", {"dashboard", "currentFinancials", "history", "solver", "planWorkspace", "help", "settings"}};

// The tabs of the settings page.
enum class SettingsTab { household, preferences, backupRestore, about };

inline constexpr engine::EnumNames<SettingsTab, 4> settingsTabNames{
    "SettingsTab", {"household", "preferences", "backupRestore", "about"}};

struct NavigationState {
  ShellDestination destination = ShellDestination::dashboard;
  // Whether the sidebar shows its full width.
  bool isNavigationExpanded = true;

  struct Patch {
    std::optional<ShellDestination> destination;
    std::optional<bool> isNavigationExpanded;
  };
  // A field not given is kept.
  NavigationState copyWith(const Patch& patch) const {
    return {patch.destination.value_or(destination), patch.isNavigationExpanded.value_or(isNavigationExpanded)};
  }

  bool operator==(const NavigationState&) const = default;
};

// The open tab of the settings page; it stays when the page closes.
class SettingsTabNotifier : public reactive::Notifier<SettingsTab> {
 public:
  SettingsTab build(reactive::Ref& ref) override;
  void set(SettingsTab tab) { setState(tab); }
};

extern const reactive::NotifierProvider<SettingsTabNotifier> settingsTabProvider;

// Which page is shown and whether the sidebar is expanded; the dashboard with an expanded
// sidebar in every process. Each change of destination sends the usage event "screen_view"
// with the destination's name. The operations never ask about unsaved work: the navigator
// (navigator.h) does, and nothing else calls them.
class NavigationNotifier : public reactive::Notifier<NavigationState> {
 public:
  NavigationState build(reactive::Ref& ref) override;

  void showDashboard() { show(ShellDestination::dashboard); }
  void showCurrentFinancials() { show(ShellDestination::currentFinancials); }
  void showHistory() { show(ShellDestination::history); }
  void showSolver() { show(ShellDestination::solver); }
  void showPlanWorkspace() { show(ShellDestination::planWorkspace); }
  void showHelp() { show(ShellDestination::help); }
  // Opens the tab first, then the page.
  void showSettings(SettingsTab tab = SettingsTab::household);
  void toggleNavigationExpansion();

 private:
  void show(ShellDestination destination);
};

extern const reactive::NotifierProvider<NavigationNotifier> navigationProvider;

}  // namespace kestrova::app
