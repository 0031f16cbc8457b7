/*
 * Shows the settings in tabs and saves edits to the household and the appearance by itself after a
 * short pause. Stored settings come in through takeSettings(), which refreshes the controls
 * without dropping pending edits. An edit restarts the autosave delay; when it runs out, save()
 * lets the household card prepare its part, stores the result and makes it the new baseline.
 * Leaving goes through the navigation guard to beforeLeaving(), which waits for a running save,
 * tries a last one and asks before discarding. Coroutines that touch the page after a wait first
 * test a QPointer to it, because the page may be deleted meanwhile.
 */
#include "ui/pages/settings/settings_page.h"

#include <qcoro/qcorosignal.h>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <chrono>

#include "app/services/app_error_log.h"
#include "app/state/bridge/assistant_access_setting.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/app_error_state.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/section_tab_bar.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/dialog_asker.h"
#include "ui/pages/cards/assistant_access_card.h"
#include "ui/pages/settings/about_section.h"
#include "ui/pages/settings/appearance_card.h"
#include "ui/pages/settings/backup_restore_card.h"
#include "ui/pages/settings/household_card.h"
#include "ui/pages/settings/settings_texts.h"
#include "ui/pages/settings/success_rate_target_card.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {
namespace {

// Each edit starts this wait anew, so a run of keystrokes leads to one save, 600 ms after the last
// of them.
constexpr std::chrono::milliseconds autosaveDelay{600};
constexpr int columnMaxWidth = 1040;

// Failure and value are kept apart, because the provider can report an error while it still holds
// earlier settings. Such a state counts as failed, not as loaded.
struct SettingsShown {
  bool failed = false;
  std::optional<app::GlobalSettings> settings;
  bool operator==(const SettingsShown&) const = default;
};

SettingsShown settingsShownIn(const app::reactive::AsyncValue<app::GlobalSettings>& value) {
  return {value.hasError(), value.hasValue() ? std::optional(value.value()) : std::nullopt};
}

// The tab bar identifies its tabs by this text, and chooseTab() compares against the same text to
// find the tab again.
QString tabValue(app::SettingsTab tab) {
  return QString::fromStdString(app::settingsTabNames.textForm(tab));
}

// One tab's body: its content in a column that scrolls vertically.
QScrollArea* scrollingBody(const QString& key, const std::vector<QWidget*>& parts) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, Spacing::lg, 0, Spacing::xl);
  layout->setSpacing(Spacing::lg);
  for (QWidget* part : parts) layout->addWidget(part);
  // Takes up the spare height, so short content stays at the top instead of being spread over the
  // page.
  layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(key);
  scroll->setFrameShape(QFrame::NoFrame);
  // The column follows the width of the view, which is what allows the horizontal scroll bar to be
  // switched off.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(column);
  return scroll;
}

// The order of the buttons matters: beforeLeaving() compares the answer with 1, the position of
// the discard button.
DialogQuestion discardQuestion() {
  return {.key = QStringLiteral("settings-discard-invalid"),
          .title = SettingsTexts::discardTitle,
          .text = SettingsTexts::discardText,
          .buttons = {Texts::cancel, SettingsTexts::discardChanges},
          .filledButton = 1};
}

// The stored settings with the prepared household and the chosen appearance.
app::GlobalSettings settingsToStore(const app::GlobalSettings& loaded, const PreparedHouseholdSave& prepared,
                                    const std::optional<app::AppearanceSettings>& appearance) {
  // The clear flag is set exactly when the prepared household is null, so an emptied household is
  // removed by an explicit request and not by a missing value alone.
  return loaded.copyWith(
      {.userContext = prepared.household, .clearUserContext = !prepared.household, .appearance = appearance});
}

void reportSaveFailure(QWidget* context, const std::exception_ptr& failure) {
  app::reportUnexpectedError(SettingsTexts::saveSettingsAction, failure);
  showSnackBar(context, Texts::unexpectedErrorMessage(QStringLiteral("save settings")));
}

}  // namespace

// Takes the page as a QPointer and touches no member before testing it, because the guard's
// callback can still be held when the page is gone. A page that no longer exists has nothing to
// lose, so leaving is allowed.
QCoro::Task<bool> SettingsPage::confirmLeaving(QPointer<SettingsPage> page) {
  if (!page) co_return true;
  QCoro::Task<bool> leaving = page->beforeLeaving();
  co_return co_await std::move(leaving);
}

SettingsPage::SettingsPage(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("settings-page"));
  registry_ = container_.read(app::settingsNavigationGuardRegistryProvider);
  const QPointer<SettingsPage> self(this);
  // Built once and kept, since the same pointer is used to register and to unregister. The
  // callbacks capture a QPointer instead of this: without a page the first answers false and the
  // second true.
  guard_ = std::make_shared<const app::SettingsNavigationGuard>(
      app::SettingsNavigationGuard{.hasUnsavedChanges = [self] { return self && self->hasUnsavedChanges(); },
                                   .confirmLeave = [self] { return confirmLeaving(self); }});

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(Spacing::xl, Spacing::lg, Spacing::xl, 0);
  auto* column = new QWidget(this);
  column->setMaximumWidth(columnMaxWidth);
  // Only the column has a stretch factor, so it grows first. Once it reaches its maximum of 1040,
  // the spare width goes to the two sides and centres it.
  outer->addStretch(0);
  outer->addWidget(column, 1);
  outer->addStretch(0);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::sm);

  auto* header = new QHBoxLayout;
  auto* title = plainLabel(SettingsTexts::title, column);
  title->setProperty("textRole", "headline");
  header->addWidget(title);
  header->addStretch(1);
  statusLabel_ = plainLabel(QString(), column);
  statusLabel_->setObjectName(QStringLiteral("settings-save-status"));
  statusLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header->addWidget(statusLabel_);
  layout->addLayout(header);

  auto* busy = new QProgressBar;
  busy->setObjectName(QStringLiteral("settings-loading"));
  // An empty range makes the bar show endless activity instead of a percentage, as the loading
  // time is not known.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setFixedWidth(160);
  loading_ = new QWidget(column);
  auto* loadingLayout = new QVBoxLayout(loading_);
  loadingLayout->addStretch(1);
  loadingLayout->addWidget(busy, 0, Qt::AlignHCenter);
  loadingLayout->addStretch(1);
  layout->addWidget(loading_, 1);
  // Invalidating the provider makes it load again; the watcher set up below brings the outcome to
  // takeSettings().
  failed_ = new AppErrorState(QStringLiteral("load settings"), std::nullopt,
                              [this] { container_.invalidate(app::globalSettingsProvider); });
  layout->addWidget(failed_, 1);
  content_ = buildTabs();
  layout->addWidget(content_, 1);

  // The watchers are moved into watchers_, so they live as long as the page and keep calling the
  // given method on each change.
  const auto watch = [this](auto watcher, void (SettingsPage::*render)()) {
    connect(watcher.get(), &app::reactive::StateWatcher::changed, this, render);
    watchers_.push_back(std::move(watcher));
  };
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::globalSettingsProvider, settingsShownIn),
        &SettingsPage::takeSettings);
  watch(std::make_unique<app::reactive::StateWatcher>(container_, app::settingsTabProvider), &SettingsPage::showTab);
  // The connections above act on later changes only, so the present state is shown once by hand.
  // Both calls use controls made in buildTabs() and so have to come after it.
  takeSettings();
  showTab();
}

SettingsPage::~SettingsPage() {
  // A change not saved yet is not saved.
  cancelAutosave();
  // A Hide event sent while the base class is being destroyed no longer reaches this class's
  // event(), so the guard of a page that dies while showing is taken out here.
  registry_->unregisterGuard(guard_);
}

QWidget* SettingsPage::buildTabs() {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tabs_ = new SectionTabBar(
      {{tabValue(app::SettingsTab::household),
        icon(IconName::account, QPalette::WindowText),
        SettingsTexts::household,
        {}},
       {tabValue(app::SettingsTab::preferences),
        icon(IconName::tune, QPalette::WindowText),
        SettingsTexts::preferences,
        {}},
       {tabValue(app::SettingsTab::backupRestore),
        icon(IconName::refresh, QPalette::WindowText),
        SettingsTexts::backupRestore,
        {}},
       {tabValue(app::SettingsTab::about), icon(IconName::info, QPalette::WindowText), SettingsTexts::about, {}}},
      nullptr, content);
  connect(tabs_, &SectionTabBar::chosen, this, &SettingsPage::chooseTab);
  layout->addWidget(tabs_);

  household_ = new HouseholdCard(container_, [this] { householdEdited(); });
  auto* preferencesLine = plainLabel(QStringLiteral("Adjust how plans are evaluated and how the app looks."));
  preferencesLine->setProperty("textRole", "muted");
  preferencesLine->setWordWrap(true);
  successRate_ = new SuccessRateTargetCard(container_);
  appearance_ = new AppearanceCard([this](const app::AppearanceSettings& chosen) { updateAppearance(chosen); });
  std::vector<QWidget*> backup{new BackupRestoreCard(container_)};
  if (container_.read(app::assistantAccessAvailableProvider)) backup.push_back(new AssistantAccessCard(container_));

  bodies_ = new QStackedWidget(content);
  // The bodies have to be added in the order of the SettingsTab values, because showTab() uses the
  // tab's number as the index. A new tab needs its place in the enum, the tab bar and this stack
  // to agree.
  bodies_->addWidget(scrollingBody(QStringLiteral("settings-household-tab"), {household_}));
  bodies_->addWidget(
      scrollingBody(QStringLiteral("settings-preferences-tab"), {preferencesLine, successRate_, appearance_}));
  bodies_->addWidget(scrollingBody(QStringLiteral("settings-backup-tab"), backup));
  bodies_->addWidget(scrollingBody(QStringLiteral("settings-about-tab"), {new AboutSection(container_)}));
  layout->addWidget(bodies_, 1);
  return content;
}

bool SettingsPage::event(QEvent* event) {
  // The guard counts while the page shows; a hide the window system makes (minimised) keeps it.
  if (event->type() == QEvent::Show) registry_->registerGuard(guard_);
  if (event->type() == QEvent::Hide && !event->spontaneous()) registry_->unregisterGuard(guard_);
  return QWidget::event(event);
}

// Applies the same test by which takeSettings() shows the tabs: a value and no error. While the
// result is empty there is nothing to compare a draft with, so hasUnsavedChanges() is false and
// beforeLeaving() lets the user go.
std::optional<app::GlobalSettings> SettingsPage::loaded() const {
  const auto value = container_.read(app::globalSettingsProvider);
  if (!value.hasValue() || value.hasError()) return std::nullopt;
  return value.value();
}

// The appearance is compared anew on each call, but the household's part is the stored flag
// householdChanged_. Whoever changes the card or its saved household has to refresh that flag, or
// the answer goes stale.
bool SettingsPage::isDirty(const app::GlobalSettings& settings) const {
  if (draftAppearance_ && *draftAppearance_ != settings.appearance) return true;
  return householdChanged_;
}

bool SettingsPage::hasUnsavedChanges() const {
  const std::optional<app::GlobalSettings> settings = loaded();
  return settings && isDirty(*settings);
}

void SettingsPage::takeSettings() {
  const auto& value = container_.read(app::globalSettingsProvider);
  const bool ready = value.hasValue() && !value.hasError();
  loading_->setVisible(!ready && !value.hasError());
  failed_->setVisible(value.hasError());
  content_->setVisible(ready);
  if (!ready) return;
  const app::GlobalSettings settings = value.value();
  // save() sets lastSeen_ too, so a change signal that arrives afterwards with those same settings
  // ends here and leaves the controls untouched.
  if (lastSeen_ == settings) return;
  // An appearance the new settings did not change stays as chosen; so does a household edit
  // when the stored household is the same, so a change made elsewhere (the success-rate target)
  // never drops a pending edit.
  if (!draftAppearance_ || !lastSeen_ || lastSeen_->appearance != settings.appearance) {
    draftAppearance_ = settings.appearance;
  }
  lastSeen_ = settings;
  household_->setSavedHousehold(settings.userContext);
  // Asked only after the card has received the new saved household, since that is what its draft
  // is compared with.
  householdChanged_ = household_->isDirty();
  successRate_->setTarget(settings.successRateTarget);
  appearance_->setAppearance(*draftAppearance_);
  if (!saving_) setStatus(isDirty(settings) ? SaveStatus::pending : SaveStatus::saved);
}

void SettingsPage::showTab() {
  const app::SettingsTab tab = container_.read(app::settingsTabProvider);
  tabs_->setSelectedValue(tabValue(tab));
  bodies_->setCurrentIndex(static_cast<int>(tab));
}

// The click does not switch the body itself. It asks the navigator, and showTab() follows when
// settingsTabProvider changes, so navigation from elsewhere takes the same path. A value that
// matches no tab opens nothing.
void SettingsPage::chooseTab(const QString& value) {
  for (size_t i = 0; i < app::settingsTabNames.names.size(); ++i) {
    const auto tab = static_cast<app::SettingsTab>(i);
    if (tabValue(tab) != value) continue;
    const auto navigator = container_.notifier(app::navigatorProvider);
    startReportingFailure(navigator->openSettings(tab), [](const std::exception_ptr& error) {
      app::reportUnexpectedError("Open settings tab", error);
    });
  }
}

void SettingsPage::householdEdited() {
  householdChanged_ = household_->isDirty();
  // While a save runs the header keeps saying so; its end tells what is left.
  if (saving_) return;
  // Covers an edit that was undone as well: the status goes back to saved, and scheduleAutosave()
  // withdraws the save the earlier edit had asked for.
  setStatus(hasUnsavedChanges() ? SaveStatus::pending : SaveStatus::saved);
  scheduleAutosave();
}

void SettingsPage::updateAppearance(const app::AppearanceSettings& appearance) {
  // Choosing what is already chosen must not restart the delay or touch the status.
  if (draftAppearance_ == appearance) return;
  draftAppearance_ = appearance;
  appearance_->setAppearance(appearance);
  // Provisional: if the choice is back at the stored appearance, scheduleAutosave() finds nothing
  // unsaved and sets the status to saved.
  setStatus(SaveStatus::pending);
  scheduleAutosave();
}

void SettingsPage::cancelAutosave() {
  if (autosave_) autosave_->cancel();
  autosave_.reset();
}

// The old delay is cancelled before anything else, so at most one is pending, and a draft that is
// no longer dirty leaves none behind.
void SettingsPage::scheduleAutosave() {
  cancelAutosave();
  if (!hasUnsavedChanges()) {
    setStatus(SaveStatus::saved);
    return;
  }
  const QPointer<SettingsPage> self(this);
  // The callback tests the page first, as the scheduler may hold it longer than the page lives.
  autosave_ = container_.read(app::delaySchedulerProvider)(autosaveDelay, [self] {
    if (self) self->startAutosave();
  });
}

void SettingsPage::startAutosave() {
  // The delay has run out, so its handle is dropped and a later cancelAutosave() has nothing left
  // to cancel.
  autosave_.reset();
  // One save at a time: the running one schedules the next when it ends.
  if (saving_) return;
  // Set before the save starts, so that beforeLeaving() can find the run and wait for its end.
  runningSave_ = std::make_shared<SettingsSaveRun>();
  startReportingFailure(autosave(runningSave_), [](const std::exception_ptr& error) {
    app::reportUnexpectedError(SettingsTexts::saveSettingsAction, error);
  });
}

// The run is passed by value and so stays alive until its signal is sent, even if the page is
// deleted during the save.
QCoro::Task<> SettingsPage::autosave(std::shared_ptr<SettingsSaveRun> run) {
  const QPointer<SettingsPage> self(this);
  QCoro::Task<bool> saving = saveCurrentDraft();
  co_await std::move(saving);
  // Cleared before the signal, so that whoever waits for the end no longer finds a running save.
  // The comparison keeps a finished run from clearing a later one.
  if (self && runningSave_ == run) runningSave_.reset();
  // Sent even when the page is gone, because a coroutine waiting in beforeLeaving() would
  // otherwise never resume.
  emit run->ended();
}

// True means that nothing is left to save, which includes settings that are not loaded and a draft
// without changes. beforeLeaving() relies on this to skip its question.
QCoro::Task<bool> SettingsPage::saveCurrentDraft() {
  const std::optional<app::GlobalSettings> settings = loaded();
  if (!settings || !isDirty(*settings)) co_return true;
  QCoro::Task<bool> saving = save(*settings);
  co_return co_await std::move(saving);
}

// Takes the settings by value, because a reference could dangle once the coroutine is suspended.
// Returns true only if the draft was stored and the page still exists.
QCoro::Task<bool> SettingsPage::save(app::GlobalSettings loadedSettings) {
  const QPointer<SettingsPage> self(this);
  if (!household_) co_return false;
  setSaving(true);
  setStatus(SaveStatus::saving);
  std::exception_ptr failure;
  bool saved = false;
  try {
    QCoro::Task<std::optional<PreparedHouseholdSave>> preparing = household_->prepareSave();
    const std::optional<PreparedHouseholdSave> prepared = co_await std::move(preparing);
    // If the card has no household ready to store, nothing is stored, a changed appearance
    // included. saved stays false, and the status below becomes an error or, for a member still
    // being added, pending.
    if (self && prepared) {
      const app::GlobalSettings next = settingsToStore(loadedSettings, *prepared, draftAppearance_);
      QCoro::Task<> storing = app::saveHouseholdSettings(container_, next, prepared->removedUserIds);
      co_await std::move(storing);
      // The page can disappear while the settings are being stored. What was stored remains so;
      // only the page's own state is left alone.
      if (self) {
        // What was typed while the save ran stays, and is saved next.
        household_->takeSaved(*prepared);
        // No choice is lost by overwriting the draft here: setSaving() disables the appearance
        // card for as long as the save runs.
        draftAppearance_ = next.appearance;
        appearance_->setAppearance(next.appearance);
        lastSeen_ = next;
        householdChanged_ = household_->isDirty();
        saved = true;
      }
    }
  } catch (...) {
    // Kept until the page has left the saving state, so the controls are enabled again before the
    // failure is told.
    failure = std::current_exception();
  }
  if (!self) co_return false;
  setSaving(false);
  // An unexpected failure is told and leaves "Changes not saved": the container showed the
  // stored settings again, and leaving asks whether to discard.
  const bool editedMeanwhile = saved && hasUnsavedChanges();
  // A member just added and not filled in yet is work in progress, not a failure.
  const bool stillAdding = !saved && !failure && household_->isAddingMember();
  setStatus(saved ? (editedMeanwhile ? SaveStatus::pending : SaveStatus::saved)
                  : (stillAdding ? SaveStatus::pending : SaveStatus::error));
  if (failure) reportSaveFailure(this, failure);
  // Only edits made during a successful save start another one by themselves. After a failed save
  // the next attempt comes with a new edit or when the user leaves, so a lasting failure does not
  // repeat in a loop.
  if (editedMeanwhile) scheduleAutosave();
  co_return saved;
}

// Drops the edits without storing anything. With the appearance back at the given settings and the
// household flag cleared, isDirty() is false for them and a further attempt to leave asks nothing.
void SettingsPage::resetDraft(const app::GlobalSettings& settings) {
  draftAppearance_ = settings.appearance;
  lastSeen_ = settings;
  householdChanged_ = false;
  setStatus(SaveStatus::saved);
  appearance_->setAppearance(settings.appearance);
  household_->resetFromContext(settings.userContext);
}

QCoro::Task<bool> SettingsPage::beforeLeaving() {
  const QPointer<SettingsPage> self(this);
  // The save made below takes the place of the delayed one.
  cancelAutosave();
  if (const std::shared_ptr<SettingsSaveRun> run = runningSave_) {
    // The local run pointer keeps the sender alive during the wait, since autosave() clears
    // runningSave_ before it signals the end.
    auto ended = qCoro(run.get(), &SettingsSaveRun::ended);
    co_await std::move(ended);
    if (!self) co_return false;
  }
  // Read only after the wait, because the run that just ended may have changed the stored settings
  // and left nothing to save.
  const std::optional<app::GlobalSettings> current = loaded();
  if (!current) co_return true;
  const app::GlobalSettings settings = *current;
  if (!isDirty(settings)) co_return true;
  QCoro::Task<bool> saving = saveCurrentDraft();
  // A household that cannot be stored yet and a save that failed both end up at the question
  // below.
  if (co_await std::move(saving)) co_return true;
  if (!self) co_return false;
  const DialogQuestion question = discardQuestion();
  QCoro::Task<std::optional<int>> asked = askWithDialog(this, question);
  const std::optional<int> answer = co_await std::move(asked);
  // An empty answer differs from 1 as well, so a dialog closed without a choice keeps the user on
  // the page with the edits intact.
  if (!self || answer != 1) co_return false;
  resetDraft(settings);
  co_return true;
}

QString SettingsPage::saveStatusText() const {
  switch (status_) {
    // Nothing is shown when all is stored, so the header speaks up only while something is open.
    case SaveStatus::saved: return {};
    case SaveStatus::pending: return SettingsTexts::unsavedChanges;
    case SaveStatus::saving: return SettingsTexts::saving;
    case SaveStatus::error: return SettingsTexts::changesNotSaved;
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
  // when a new status is not handled.
  return {};
}

void SettingsPage::setStatus(SaveStatus status) {
  // Has to be set first, because saveStatusText() reads the member and not the argument.
  status_ = status;
  statusLabel_->setText(saveStatusText());
  const char* role = status == SaveStatus::error ? "error" : (status == SaveStatus::saving ? "primary" : "muted");
  setStyleProperty(*statusLabel_, "textRole", role);
}

void SettingsPage::setSaving(bool saving) {
  // The flag does more than the two cards below show: it stops startAutosave() from starting a
  // second save and keeps takeSettings() and householdEdited() from changing the header meanwhile.
  saving_ = saving;
  // The household stays editable: a click or a key while the save runs is not lost, and what it
  // changes goes into the next save.
  successRate_->setEnabledForEditing(!saving);
  appearance_->setEnabledForEditing(!saving);
}

}  // namespace kestrova::ui
