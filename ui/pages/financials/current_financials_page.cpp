/*
 * Shows the current balances in a stack of three widgets (busy bar, error panel, content) and
 * turns the user's edits into stored changes. Provider changes reach scheduleSync(), and sync()
 * then reads the container afresh and picks the widget to show. An edit opens a form in a dialog;
 * its save callback closes that dialog and passes a change through save() to the coroutine
 * saveState(). Deleting an account and recording another day's snapshot are coroutines as well,
 * with a question before the write. These coroutines can outlive the page, so they check a
 * QPointer after waiting and before using it.
 */
#include "ui/pages/financials/current_financials_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <set>
#include <string_view>

#include "app/data/row_time_texts.h"
#include "app/services/app_error_log.h"
#include "app/shaping/plan_metrics.h"
#include "app/state/core/app_clock.h"
#include "app/state/core/data_service_providers.h"
#include "app/state/financials/account_deletion.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/history_overlay_providers.h"
#include "app/state/settings/global_settings_provider.h"
#include "engine/state/asset.h"
#include "engine/state/debt.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"
#include "ui/controls/app_error_state.h"
#include "ui/controls/date_picker_field.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/unexpected_failure_report.h"
#include "ui/dialogs/save_feedback.h"
#include "ui/editors/account_card.h"
#include "ui/editors/asset_form.h"
#include "ui/editors/plan_item_editor_dialog.h"
#include "ui/pages/financials/cash_account_form.h"
#include "ui/pages/financials/current_financials_texts.h"
#include "ui/pages/financials/debt_form.h"
#include "ui/pages/financials/investment_account_form.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

namespace T = CurrentFinancialsTexts;

constexpr int columnMaxWidth = 1040;

QString qs(const char* text) {
  return QString::fromUtf8(text);
}

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// A null role leaves the textRole property unset, so the label gets no role styling; the callout's
// body text is made that way.
QLabel* textLabel(const QString& text, const char* role, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  if (role) label->setProperty("textRole", role);
  label->setWordWrap(true);
  return label;
}

// Flags a column as a figure by looking up its exact label: "Rate" gives true, "Name" gives false.
// A money column that is added or renamed on a card needs the same label in this set, or it loses
// the flag.
std::vector<DataColumn> columnsOf(std::initializer_list<const char*> labels) {
  // The columns of money and rates.
  static const std::set<std::string_view> figures{"Balance",      "Cost basis", "Value",
                                                  "Loan balance", "Rate",       "Payment/mo"};
  std::vector<DataColumn> columns;
  for (const char* label : labels) columns.push_back({qs(label), std::nullopt, figures.contains(label)});
  return columns;
}

// What the page renders of the state container: a new publication or a change of phase.
struct StateShown {
  // Compared as a pointer, not by its balances, so a new publication counts as a change even when
  // the figures in it are equal.
  app::CurrentFinancialStatePtr state;
  bool loading = false;
  bool failed = false;
  bool operator==(const StateShown&) const = default;
};

// A reload that still holds an earlier state does not count as loading: with a value present the
// flag is false, and without one it follows isLoading(). The failed flag is set independently, so
// a state and a failure can be reported together.
StateShown stateShownIn(const app::reactive::AsyncValue<app::CurrentFinancialStatePtr>& value) {
  const app::CurrentFinancialStatePtr* state = value.valueOrNull();
  return {state ? *state : nullptr, value.isLoading() && !state, value.hasError()};
}

// Null both while the settings have no value and when they hold no user context; ownerOptions()
// passes that null on.
std::shared_ptr<const engine::UserAccountContext> householdIn(const app::reactive::AsyncValue<app::GlobalSettings>& s) {
  const app::GlobalSettings* settings = s.valueOrNull();
  return settings ? settings->userContext : nullptr;
}

// A form's widget, known to its own callbacks once it is built.
using FormHandle = std::shared_ptr<QPointer<QWidget>>;

// Cancel closes the form's dialog and changes nothing.
std::function<void()> closing(const FormHandle& handle) {
  // The handle is captured while it is still empty, because this callback is an argument to the
  // form's own constructor. It is read when the user cancels, by which time the edit method has
  // stored the form in it.
  return [handle] { closePlanItemEditorDialog(*handle); };
}

// The shown balances dated the day at local midnight.
engine::CurrentFinancialState stateOnDay(const engine::CurrentFinancialState& shown, QDate day) {
  // Everything but the date is carried over from the shown state. Picking 5 March 2024 gives the
  // same accounts, assets and debts with currentDate at 2024-03-05 00:00 local time.
  return shown.copyWith({.currentDate = engine::DateTime::local(day.year(), day.month(), day.day())});
}

void setTextIfChanged(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

// Builds all three stacked widgets before the watchers, since sync() writes to the labels, tiles
// and cards that buildContent() creates. The container is held by reference and must outlive the
// page.
CurrentFinancialsPage::CurrentFinancialsPage(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("current-financials-page"));
  setProperty("page", true);
  stack_ = new QStackedLayout(this);

  loading_ = new QWidget(this);
  auto* loadingColumn = new QVBoxLayout(loading_);
  auto* busy = new QProgressBar(loading_);
  // An equal minimum and maximum of 0 makes Qt show a moving busy indicator instead of a
  // percentage.
  busy->setRange(0, 0);
  busy->setMaximumWidth(240);
  busy->setAccessibleName(qs(T::title));
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(busy, 0, Qt::AlignHCenter);
  loadingColumn->addStretch(1);
  stack_->addWidget(loading_);

  errorSlot_ = new QWidget(this);
  // The slot starts empty, with only a layout; showError() puts a new panel in it for each failure
  // it draws.
  new QVBoxLayout(errorSlot_);
  errorSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(errorSlot_);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("current-financials-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The content follows the width of the viewport, so with the horizontal bar off long texts wrap
  // instead of running out of reach.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(buildContent());
  content_ = scroll;
  stack_->addWidget(content_);

  // The two watchers cover what renderState() depends on besides the clock: the balances, and the
  // household that supplies the owner names and choices. Each is given a function that reduces its
  // provider's value to the part the page uses.
  auto state =
      std::make_unique<app::reactive::StateWatcher>(container_, app::currentFinancialStateProvider, stateShownIn);
  connect(state.get(), &app::reactive::StateWatcher::changed, this, &CurrentFinancialsPage::scheduleSync);
  watchers_.push_back(std::move(state));
  auto household = std::make_unique<app::reactive::StateWatcher>(container_, app::globalSettingsProvider, householdIn);
  connect(household.get(), &app::reactive::StateWatcher::changed, this, &CurrentFinancialsPage::scheduleSync);
  watchers_.push_back(std::move(household));
  // Draws the first view directly, whatever the container holds by now, without waiting for a
  // change signal.
  sync();
}

CurrentFinancialsPage::~CurrentFinancialsPage() = default;

// Lays out the page once, without any figures: the tiles start with empty values and the cards
// without rows, and renderState() fills them on each sync. The widget is returned without a
// parent, and the scroll area takes ownership of it in setWidget().
QWidget* CurrentFinancialsPage::buildContent() {
  auto* outer = new QWidget;
  auto* centring = new QHBoxLayout(outer);
  centring->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::xl);
  auto* column = new QWidget(outer);
  column->setMaximumWidth(columnMaxWidth);
  // The stretch lets the column grow with the window until it reaches columnMaxWidth.
  centring->addWidget(column, 1);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::lg);

  auto* heading = new QVBoxLayout;
  heading->setSpacing(Spacing::xs);
  heading->addWidget(textLabel(qs(T::title), "headline", column));
  heading->addWidget(textLabel(qs(T::subtitle), "muted", column));
  layout->addLayout(heading);

  callout_ = new QFrame(column);
  callout_->setObjectName(QStringLiteral("current-financials-shared-snapshot"));
  callout_->setProperty("surface", "notice");
  auto* calloutRow = new QHBoxLayout(callout_);
  calloutRow->setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  calloutRow->setSpacing(Spacing::md);
  auto* wallet = new IconGlyph(IconName::wallet, 20, callout_);
  wallet->setProperty("textRole", "muted");
  calloutRow->addWidget(wallet, 0, Qt::AlignTop);
  auto* calloutTexts = new QVBoxLayout;
  calloutTexts->setSpacing(2);
  auto* calloutTitle = textLabel(qs(T::calloutTitle), "label", callout_);
  calloutTitle->setProperty("weight", "bold");
  calloutTexts->addWidget(calloutTitle);
  calloutTexts->addWidget(textLabel(qs(T::calloutText), nullptr, callout_));
  calloutRow->addLayout(calloutTexts, 1);
  layout->addWidget(callout_);

  layout->addWidget(buildBanner());

  totalAssets_ = new MetricTile(qs(T::totalAssets), QString(), std::nullopt, 160, column);
  totalAssets_->setObjectName(QStringLiteral("current-financials-total-assets"));
  debtsTotal_ = new MetricTile(qs(T::debts), QString(), std::nullopt, 160, column);
  debtsTotal_->setObjectName(QStringLiteral("current-financials-total-debts"));
  netWorth_ = new MetricTile(qs(T::netWorth), QString(), std::nullopt, 160, column);
  netWorth_->setObjectName(QStringLiteral("current-financials-net-worth"));
  layout->addWidget(metricRow({totalAssets_, debtsTotal_, netWorth_}, column));

  // Adds each card to the layout as it is made, so the order of the four calls below is the order
  // on the page. It captures locals by reference and must not be kept beyond this function.
  const auto card = [&](const char* title, const char* key, std::initializer_list<const char*> columns,
                        std::function<void()> onAdd) {
    auto* built = new AccountCard(
        {.title = qs(title), .columns = columnsOf(columns), .onAdd = std::move(onAdd), .key = QString::fromUtf8(key)},
        column);
    layout->addWidget(built);
    return built;
  };
  // The enum value is the array index: cash is 0 and debt is 3, which fills the four slots of
  // cards_. Another Card value needs a larger array as well as a card here, because renderState()
  // dereferences the slots without a check. The add callbacks pass null, which the edit methods
  // take to mean a new item.
  cards_[static_cast<size_t>(Card::cash)] =
      card("Cash Accounts", "current-financials-cash", {"Name", "Balance"}, [this] { editCash(nullptr); });
  cards_[static_cast<size_t>(Card::investment)] = card(
      "Investment Accounts", "current-financials-investments",
      {"Name", "Type", "Balance", "Cost basis", "Reinvest dividends", "Owner"}, [this] { editInvestment(nullptr); });
  cards_[static_cast<size_t>(Card::asset)] =
      card("Real Assets", "current-financials-assets", {"Name", "Type", "Value", "Loan balance", "Rate", "Payment/mo"},
           [this] { editAsset(nullptr); });
  cards_[static_cast<size_t>(Card::debt)] =
      card("Debts", "current-financials-debts", {"Name", "Type", "Balance", "Rate", "Payment/mo"},
           [this] { editDebt(nullptr); });
  layout->addStretch(1);
  return outer;
}

// Created without a parent; the layout in buildContent() adopts it. The savingTo_ label stays
// empty until renderState() writes the date into it.
QWidget* CurrentFinancialsPage::buildBanner() {
  auto* banner = new QFrame;
  banner->setObjectName(QStringLiteral("current-financials-banner"));
  banner->setProperty("card", true);
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(Spacing::lg, Spacing::md, Spacing::lg, Spacing::md);
  row->setSpacing(Spacing::md);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  savingTo_ = textLabel(QString(), "label", banner);
  savingTo_->setObjectName(QStringLiteral("current-financials-saving-to"));
  texts->addWidget(savingTo_);
  texts->addWidget(textLabel(qs(T::savesUpdateToday), "muted", banner));
  row->addLayout(texts, 1);
  auto* another = new QPushButton(qs(T::saveForAnotherDay), banner);
  another->setObjectName(QStringLiteral("current-financials-save-another-day"));
  another->setAccessibleName(another->text());
  connect(another, &QPushButton::clicked, this, &CurrentFinancialsPage::saveSnapshotForAnotherDay);
  row->addWidget(another, 0, Qt::AlignVCenter);
  return banner;
}

void CurrentFinancialsPage::scheduleSync() {
  nextSync_.request();
}

// A failure is tested first, so the error panel wins even when an earlier state is still held.
// With no failure, a missing state means the busy bar, whether or not a load is reported as
// running.
void CurrentFinancialsPage::sync() {
  const StateShown shown = stateShownIn(container_.read(app::currentFinancialStateProvider));
  if (shown.failed) {
    showError();
    return;
  }
  if (!shown.state) {
    stack_->setCurrentWidget(loading_);
    return;
  }
  // The content is filled before it is brought to the front, so old rows are not on view in
  // between.
  renderState(*shown.state);
  stack_->setCurrentWidget(content_);
}

void CurrentFinancialsPage::showError() {
  // The panel tells the failure once; a later failure is another panel.
  const auto value = container_.read(app::currentFinancialStateProvider);
  app::reportUnexpectedError(T::loadAction, value.error());
  // Taking an item out of a layout hands over the item but not its widget, so both are disposed of
  // here. The widget goes through deleteLater() because it may still be handling an event of its
  // own. takeAt(0) returns null once the layout is empty, which ends the loop.
  while (QLayoutItem* item = errorSlot_->layout()->takeAt(0)) {
    if (QWidget* old = item->widget()) old->deleteLater();
    delete item;
  }
  // Retrying just invalidates the provider. The panel stays until the resulting change comes back
  // through the watcher and sync() chooses again.
  errorSlot_->layout()->addWidget(new AppErrorState(
      qs(T::loadAction), std::nullopt, [this] { container_.invalidate(app::currentFinancialStateProvider); }));
  stack_->setCurrentWidget(errorSlot_);
}

// Rewrites the whole content from one state, so the totals and all four cards agree with each
// other. The row callbacks hold the item they were built from, and the next call replaces them
// along with the rows.
void CurrentFinancialsPage::renderState(const engine::CurrentFinancialState& state) {
  // The callout is for a state without any financials, and disappears with the first entry that
  // the check counts.
  callout_->setVisible(!app::hasAnyCurrentFinancials(&state));
  // Uses the clock's day and not state.currentDate, because the line tells which day a save made
  // now would go to. The stored state may carry an earlier date.
  setTextIfChanged(savingTo_, qs(T::savingToday) + today().toString(Qt::ISODate));
  const SnapshotTotalTexts totals = snapshotTotalTexts(state);
  setTextIfChanged(totalAssets_->value(), totals.assets);
  setTextIfChanged(debtsTotal_->value(), totals.debts);
  setTextIfChanged(netWorth_->value(), totals.netWorth);

  const PlanOwnerOptions owners = ownerOptions();
  // Copied out so that the asset cells can capture it by value and hold no reference to the state.
  const engine::DateTime asOf = state.currentDate;
  cards_[static_cast<size_t>(Card::cash)]->setRows(accountCardRows<engine::SavingAccountPtr>(
      state.cashAccounts, [](const engine::SavingAccountPtr& a) { return a->id; },
      [](const engine::SavingAccountPtr& a) { return cashAccountCells(*a); },
      [this](const engine::SavingAccountPtr& a) { editCash(a); },
      [this](const engine::SavingAccountPtr& a) { deleteAccount(qs("Cash Account"), a->id, a->name); }));
  cards_[static_cast<size_t>(Card::investment)]->setRows(accountCardRows<engine::InvestmentAccountPtr>(
      state.investmentAccounts, [](const engine::InvestmentAccountPtr& a) { return a->id; },
      [owners](const engine::InvestmentAccountPtr& a) { return investmentAccountCells(*a, owners); },
      [this](const engine::InvestmentAccountPtr& a) { editInvestment(a); },
      [this](const engine::InvestmentAccountPtr& a) { deleteAccount(qs("Investment Account"), a->id, a->name); }));
  // Removing an asset or a debt goes straight to save(). Accounts take the longer way through
  // deleteAccount(), which first works out what their removal does to the plans.
  cards_[static_cast<size_t>(Card::asset)]->setRows(accountCardRows<engine::AssetPtr>(
      state.assets, [](const engine::AssetPtr& a) { return a->id; },
      [asOf](const engine::AssetPtr& a) { return assetCells(*a, asOf); },
      [this](const engine::AssetPtr& a) { editAsset(a); },
      [this](const engine::AssetPtr& a) { save(app::removeAsset(a->id), qs("Asset deleted."), "delete the asset"); }));
  cards_[static_cast<size_t>(Card::debt)]->setRows(accountCardRows<engine::DebtPtr>(
      state.debts, [](const engine::DebtPtr& d) { return d->id; },
      [](const engine::DebtPtr& d) { return debtCells(*d); }, [this](const engine::DebtPtr& d) { editDebt(d); },
      [this](const engine::DebtPtr& d) { save(app::removeDebt(d->id), qs("Debt deleted."), "delete the debt"); }));
}

// The pattern shared by the four edit methods. The handle has to exist before the form, because
// the form's callbacks capture it, and is filled with the form straight after construction. It
// holds a QPointer, so it does not own the form and turns null if the form is destroyed. A null
// account means adding, and then the dialog gets no item name.
void CurrentFinancialsPage::editCash(const engine::SavingAccountPtr& account) {
  const FormHandle handle = std::make_shared<QPointer<QWidget>>();
  *handle = new CashAccountForm(
      account, ownerOptions(),
      [this, handle](engine::SavingAccountPtr saved) {
        saveAndClose(*handle, app::putCashAccount(std::move(saved)), qs("Cash account saved."),
                     "save the cash account");
      },
      closing(handle));
  openEditor(*handle, qs("Cash Account"), account ? std::optional(account->name) : std::nullopt);
}

// Works like editCash(). When adding, the null account passes through the cast as null, and the
// form starts without an initial account.
void CurrentFinancialsPage::editInvestment(const engine::InvestmentAccountPtr& account) {
  const FormHandle handle = std::make_shared<QPointer<QWidget>>();
  *handle = new InvestmentAccountForm(
      std::dynamic_pointer_cast<const engine::InvestmentSummaryAccount>(account), ownerOptions(),
      [this, handle](engine::InvestmentAccountPtr saved) {
        saveAndClose(*handle, app::putInvestmentAccount(std::move(saved)), qs("Investment account saved."),
                     "save the investment account");
      },
      closing(handle));
  openEditor(*handle, qs("Investment Account"), account ? std::optional(account->name) : std::nullopt);
}

// The clock is called here, so the form works with one fixed time, the moment it was opened.
void CurrentFinancialsPage::editAsset(const engine::AssetPtr& asset) {
  const FormHandle handle = std::make_shared<QPointer<QWidget>>();
  *handle =
      new AssetForm({.initial = asset,
                     .now = container_.read(app::clockProvider)(),
                     .onSave =
                         [this, handle](engine::AssetPtr saved) {
                           saveAndClose(*handle, app::putAsset(std::move(saved)), qs("Asset saved."), "save the asset");
                         },
                     .onCancel = closing(handle)});
  openEditor(*handle, qs("Asset"), asset ? std::optional(asset->name) : std::nullopt);
}

// Unlike the asset form, this one receives the clock itself and can ask for the time whenever it
// needs it.
void CurrentFinancialsPage::editDebt(const engine::DebtPtr& debt) {
  const FormHandle handle = std::make_shared<QPointer<QWidget>>();
  *handle = new DebtForm(
      debt,
      [this, handle](engine::DebtPtr saved) {
        saveAndClose(*handle, app::putDebt(std::move(saved)), qs("Debt saved."), "save the debt");
      },
      closing(handle), container_.read(app::clockProvider));
  openEditor(*handle, qs("Debt"), debt ? std::optional(debt->name) : std::nullopt);
}

// Only trouble with the dialog itself is reported as "open the editor". A save started from the
// form runs as its own task and is reported under its own action.
void CurrentFinancialsPage::openEditor(QWidget* form, const QString& itemLabel,
                                       const std::optional<std::string>& itemName) {
  const std::optional<QString> name = itemName ? std::optional(qs(*itemName)) : std::nullopt;
  startReportingFailure(showPlanItemEditorDialog(this, form, itemLabel, name), reportFailure("open the editor"));
}

void CurrentFinancialsPage::saveAndClose(QWidget* form, app::CurrentFinancialsChange change, const QString& message,
                                         const char* action) {
  // The change already holds the finished item, so nothing is read from the form after this. If
  // the save then fails, the dialog is gone and the user learns of it from the failure report.
  closePlanItemEditorDialog(form);
  save(std::move(change), message, action);
}

// Starts the save and returns without waiting for it. Success is announced inside saveState(),
// while an exception from it goes to the report for the action.
void CurrentFinancialsPage::save(app::CurrentFinancialsChange change, const QString& message, const char* action) {
  startReportingFailure(saveState(std::move(change), message), reportFailure(action));
}

// The parameters are taken by value because they must live in the coroutine's frame: save()
// returns at the first wait, and references to its caller's texts would dangle.
QCoro::Task<> CurrentFinancialsPage::saveState(app::CurrentFinancialsChange change, QString message) {
  const QPointer<CurrentFinancialsPage> self(this);
  // Bound to a local before the first wait. Reading container_ afterwards would go through the
  // page, which may have been destroyed meanwhile.
  app::reactive::ProviderContainer& container = container_;
  QCoro::Task<> saving = container.notifier(app::currentFinancialStateProvider)->saveChange(std::move(change));
  // If this throws, the lines below are skipped: no history is reloaded and no success message
  // appears.
  co_await std::move(saving);
  // Projections follow the state by themselves; the recorded history does not.
  container.invalidate(app::financialHistoryProvider);
  // The save and the history refresh are finished by now, with or without the page; a closed page
  // only loses the message.
  if (self) showSaveFeedback(self.data(), saveFeedback(container, message));
}

void CurrentFinancialsPage::deleteAccount(const QString& accountLabel, const std::string& accountId,
                                          const std::string& accountName) {
  startReportingFailure(confirmDeleteAccount(accountLabel, accountId, qs(accountName)),
                        reportFailure(T::deleteAccountAction));
}

// Loads the plans, shows what the removal would do to them, and deletes after a yes. Each wait is
// followed by a check of self, since the user can leave the page while the plans load or the
// question is open.
QCoro::Task<> CurrentFinancialsPage::confirmDeleteAccount(QString accountLabel, std::string accountId,
                                                          QString accountName) {
  const QPointer<CurrentFinancialsPage> self(this);
  app::reactive::ProviderContainer& container = container_;
  // The whole stored list or nothing: a list still loading or failed would leave plans out.
  QCoro::Task<app::PlanList> loadingPlans = container.readFuture(app::plansProvider);
  const app::PlanList plans = co_await std::move(loadingPlans);
  if (!self) co_return;
  // Read after the plans have loaded, so the preview starts from the newest balances and not from
  // those at the click. If the state is gone by then, nothing is asked or deleted.
  const app::CurrentFinancialStatePtr shown = shownState();
  if (!shown) co_return;
  // A preview for the question: the removal is applied to the shown state and the result is not
  // stored. The deletion below starts from the account id, not from this copy.
  const engine::CurrentFinancialState updated = app::removeAccount(accountId)(*shown);
  const DialogQuestion question = CurrentFinancialsTexts::accountDeleteQuestion(
      accountLabel, accountName, accountDeletionImpactLines(app::accountDeletionImpact(plans, updated)));
  QCoro::Task<std::optional<int>> asking = askWithDialog(self.data(), question);
  const std::optional<int> answer = co_await std::move(asking);
  // Only answer 1 goes ahead. Answer 0 and a dialog that ends without an answer both return here,
  // because an empty optional also differs from 1.
  if (!self || answer != 1) co_return;
  QCoro::Task<> deleting = app::deleteAccountRepairingPlans(container, accountId);
  co_await std::move(deleting);
  // Has to follow the deletion, or the history could be read again before the account is gone from
  // it.
  container.invalidate(app::financialHistoryProvider);
  if (self)
    showSaveFeedback(self.data(), saveFeedback(container, CurrentFinancialsTexts::accountDeleted(accountLabel)));
}

void CurrentFinancialsPage::saveSnapshotForAnotherDay() {
  const QPointer<CurrentFinancialsPage> self(this);
  // Offers days from 1 January 1950 to 1 January 2100, starting at today. The callback runs later,
  // when a day is picked, so it holds a QPointer and does nothing if the page has gone.
  openDatePicker(this, today(), QDate(1950, 1, 1), QDate(2100, 1, 1), [self](QDate day) {
    if (!self) return;
    startReportingFailure(self->confirmAndRecordSnapshotForDay(day), self->reportFailure(T::saveSnapshotAction));
  });
}

// Records the balances as they were when the day was picked. The dated copy is made before the
// question and the same copy is stored after it, so a change arriving while the dialog is open
// does not alter what the user agreed to.
QCoro::Task<> CurrentFinancialsPage::confirmAndRecordSnapshotForDay(QDate day) {
  const QPointer<CurrentFinancialsPage> self(this);
  app::reactive::ProviderContainer& container = container_;
  const app::CurrentFinancialStatePtr shown = shownState();
  if (!shown) co_return;
  const engine::CurrentFinancialState state = stateOnDay(*shown, day);
  const QString dayText = qs(app::calendarDayText(state.currentDate));
  // Affects the wording of the question, which can then say whether the day already has a
  // snapshot; recording goes the same way in both cases.
  const bool exists =
      container.read(app::currentFinancialStateServiceProvider)->snapshotExistsForDay(state.currentDate);
  const DialogQuestion question = CurrentFinancialsTexts::snapshotQuestion(dayText, exists);
  QCoro::Task<std::optional<int>> asking = askWithDialog(self.data(), question);
  const std::optional<int> answer = co_await std::move(asking);
  if (!self || answer != 1) co_return;
  // Stores a complete dated state, where saveState() hands over a change to be applied.
  QCoro::Task<> recording = container.notifier(app::currentFinancialStateProvider)->recordSnapshot(state);
  co_await std::move(recording);
  container.invalidate(app::financialHistoryProvider);
  if (self) showSaveFeedback(self.data(), saveFeedback(container, CurrentFinancialsTexts::snapshotSaved(dayText)));
}

FailureReport CurrentFinancialsPage::reportFailure(const char* action) {
  return unexpectedFailureReport(this, action);
}

// Reads the container at the time of the call, so it can be newer than the last drawing. It is
// null while no state is held, and both callers then stop.
app::CurrentFinancialStatePtr CurrentFinancialsPage::shownState() const {
  return stateShownIn(container_.read(app::currentFinancialStateProvider)).state;
}

PlanOwnerOptions CurrentFinancialsPage::ownerOptions() const {
  // The temporary shared pointer lives until the end of this statement, which keeps the raw
  // pointer valid during the call.
  return PlanOwnerOptions::fromUserContext(householdIn(container_.read(app::globalSettingsProvider)).get());
}

// Converts to local time before taking the day. With the clock at 23:30 UTC on 5 March and a zone
// two hours ahead, the result is 6 March. Going through the clock provider keeps this date in step
// with the time the forms are given.
QDate CurrentFinancialsPage::today() const {
  const engine::civil::Date day = container_.read(app::clockProvider)().toLocal().calendarDate();
  return {static_cast<int>(day.year), static_cast<int>(day.month), static_cast<int>(day.day)};
}

}  // namespace kestrova::ui
