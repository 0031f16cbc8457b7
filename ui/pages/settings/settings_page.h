#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/global_settings.h"
#include "app/reactive/provider_container.h"
#include "app/reactive/state_watcher.h"
#include "app/state/core/delay_timer.h"
#include "app/state/navigation/settings_navigation_guard.h"

class QLabel;
class QStackedWidget;

namespace kestrova::ui {

class AppearanceCard;
class HouseholdCard;
class SectionTabBar;
class SuccessRateTargetCard;

// A save the autosave started, told when it ends; the leave guard waits for it. The save's own
// coroutine ends it, also when the page went meanwhile, so a waiter never resumes inside the
// page's destruction.
class SettingsSaveRun : public QObject {
  Q_OBJECT

 signals:
  void ended();
};

// The Settings destination: Household, Preferences, Backup & Restore and About, all built once.
// The household and the appearance are edited in a draft that is saved 600 ms after the last
// change; the header tells how far that got. While the page shows, its guard lets the navigator
// save or discard the draft before the user leaves Settings or closes the window.
class SettingsPage : public QWidget {
  Q_OBJECT

 public:
  enum class SaveStatus { saved, pending, saving, error };

  explicit SettingsPage(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);
  ~SettingsPage() override;

  SaveStatus saveStatus() const { return status_; }
  QString saveStatusText() const;
  HouseholdCard* householdCard() const { return household_; }
  AppearanceCard* appearanceCard() const { return appearance_; }
  // Whether a loaded draft differs from the stored settings.
  bool hasUnsavedChanges() const;
  // Saves a pending draft, or asks to discard one that cannot be saved; whether leaving may go on.
  QCoro::Task<bool> beforeLeaving();

 protected:
  bool event(QEvent* event) override;

 private:
  static QCoro::Task<bool> confirmLeaving(QPointer<SettingsPage> page);
  QWidget* buildTabs();
  void takeSettings();
  void showTab();
  void chooseTab(const QString& value);
  void householdEdited();
  void updateAppearance(const app::AppearanceSettings& appearance);
  void scheduleAutosave();
  void cancelAutosave();
  void startAutosave();
  QCoro::Task<> autosave(std::shared_ptr<SettingsSaveRun> run);
  QCoro::Task<bool> saveCurrentDraft();
  QCoro::Task<bool> save(app::GlobalSettings loaded);
  void resetDraft(const app::GlobalSettings& settings);
  bool isDirty(const app::GlobalSettings& settings) const;
  std::optional<app::GlobalSettings> loaded() const;
  void setStatus(SaveStatus status);
  void setSaving(bool saving);

  app::reactive::ProviderContainer& container_;
  std::shared_ptr<app::SettingsNavigationGuardRegistry> registry_;
  app::SettingsNavigationGuardPtr guard_;
  std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers_;
  std::unique_ptr<app::DelayTimer> autosave_;
  std::shared_ptr<SettingsSaveRun> runningSave_;
  std::optional<app::AppearanceSettings> draftAppearance_;
  std::optional<app::GlobalSettings> lastSeen_;
  bool householdChanged_ = false;
  bool saving_ = false;
  SaveStatus status_ = SaveStatus::saved;

  QLabel* statusLabel_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* failed_ = nullptr;
  QWidget* content_ = nullptr;
  SectionTabBar* tabs_ = nullptr;
  QStackedWidget* bodies_ = nullptr;
  HouseholdCard* household_ = nullptr;
  SuccessRateTargetCard* successRate_ = nullptr;
  AppearanceCard* appearance_ = nullptr;
};

}  // namespace kestrova::ui
