/*
 * Lays out the settings of one plan and keeps them in step with the shared draft. Edits go to the
 * draft provider; watchers on the draft, today's finances, the known account names and the
 * household then ask for a sync, which hands the new values to the cards. Cards that need a plan
 * from the start are made by the first sync that finds one, in slots the constructor has placed.
 * Automatic investments are edited in a dialog, and each save or delete works on the draft as it
 * is at that moment.
 */
#include "ui/pages/plansettings/plan_settings_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/plan/document_limits.h"
#include "app/state/core/app_clock.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/app_card.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/text_controller.h"
#include "ui/controls/unexpected_failure_report.h"
#include "ui/editors/auto_investment_form.h"
#include "ui/editors/cash_policy_editor.h"
#include "ui/editors/entry_table.h"
#include "ui/editors/form_text_field.h"
#include "ui/editors/irmaa_history_card.h"
#include "ui/editors/plan_item_editor_dialog.h"
#include "ui/editors/plan_item_placement.h"
#include "ui/editors/plan_milestones_card.h"
#include "ui/editors/roth_conversion_card.h"
#include "ui/editors/social_security_card.h"
#include "ui/editors/withdrawal_policy_card.h"
#include "ui/pages/plansettings/assumptions_card.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {

namespace {

constexpr const char* saveAutoInvestmentAction = "save the auto-investment";
constexpr const char* openAutoInvestmentAction = "open the auto-investment";

engine::FinancialPlanPtr draftIn(const engine::FinancialPlanPtr& draft) {
  return draft;
}

// Loading and failed values both have no state to give, so callers see null for either.
app::CurrentFinancialStatePtr stateIn(const app::reactive::AsyncValue<app::CurrentFinancialStatePtr>& value) {
  const app::CurrentFinancialStatePtr* state = value.valueOrNull();
  return state ? *state : nullptr;
}

// Until the known names arrive the map is empty, and accounts are then named by today's state or
// shown by id.
AccountNames namesIn(const app::reactive::AsyncValue<AccountNames>& value) {
  const AccountNames* names = value.valueOrNull();
  return names ? *names : AccountNames{};
}

// What a plan without a policy of its own runs by.
CashPolicyPtr noCashLimits() {
  // Built once on first use and shared, so repeated syncs of a plan without a policy pass the same
  // object.
  static const auto policy = std::make_shared<const engine::CashRangePolicy>();
  return policy;
}

WithdrawalPolicyPtr defaultWithdrawals() {
  static const auto policy = std::make_shared<const engine::ExpenseWithdrawalPolicy>();
  return policy;
}

// Keeps the accounts' order; the id is what a choice stands for, the name only what it shows.
std::vector<AccountChoice> choicesOf(const std::vector<engine::InvestmentAccountPtr>& accounts) {
  std::vector<AccountChoice> choices;
  for (const auto& account : accounts) choices.push_back({account->id, QString::fromStdString(account->name)});
  return choices;
}

}  // namespace

// Builds the fixed frame first, then the watchers, and syncs last, because sync writes to the
// controls made here.
PlanSettingsPage::PlanSettingsPage(app::reactive::ProviderContainer& container, std::string planId, QWidget* parent)
    : QWidget(parent), container_(container), planId_(std::move(planId)) {
  setObjectName(QStringLiteral("plan-settings-page"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* layout = nullptr;
  // centredPageColumn also sets `layout`, through its reference parameter, so it must run before
  // anything is added to the column. The cast is unchecked and relies on the returned widget being
  // a scroll area.
  auto* scroll = static_cast<QScrollArea*>(centredPageColumn(QStringLiteral("plan-settings-scroll"), layout, this));
  outer->addWidget(scroll);
  // As wide as the view, never wider: a narrow window wraps the cards' rows instead of hiding
  // their right edge.
  scroll->widget()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  layout->setSpacing(Spacing::lg);
  QWidget* column = layout->parentWidget();

  auto* title = plainLabel(QString::fromUtf8(Texts::planSettings), column);
  title->setProperty("textRole", "headline");
  layout->addWidget(title);
  auto* intro = plainLabel(
      QStringLiteral("Configure growth rates, policy rules, and automation choices that drive this scenario."), column);
  intro->setProperty("textRole", "muted");
  intro->setWordWrap(true);
  layout->addWidget(intro);

  name_ = new TextController({}, this);
  auto* nameField = new FormTextField(
      name_, {.key = QStringLiteral("plan-name-field"), .label = QStringLiteral("Plan name")}, column);
  nameField->setMaximumWidth(360);
  // Within what a backup of the plan may hold.
  nameField->lineEdit()->setMaxLength(static_cast<int>(app::documentlimits::maxNameCharacters));
  // editingFinished comes on Return or when the field loses focus, not on each key, so a
  // half-typed name is not saved.
  connect(nameField->lineEdit(), &QLineEdit::editingFinished, this, &PlanSettingsPage::commitPlanName);
  layout->addWidget(nameField);

  // Holds the card's place between the name and the assumptions, since the card itself can only be
  // made once a plan is there.
  milestonesSlot_ = new QVBoxLayout;
  milestonesSlot_->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(milestonesSlot_);

  assumptions_ = new AssumptionsCard([this](const engine::FinancialPlanPtr& plan) { saveImmediately(plan); }, column);
  layout->addWidget(assumptions_);

  // Applies to the draft as it is when the policy comes: an amount typed before the page went
  // still arrives after it.
  auto toDraft = [container = &container_, planId = planId_](const engine::FinancialPlanPatch& patch) {
    const engine::FinancialPlanPtr plan = container->read(app::draftPlanProvider(planId));
    container->notifier(app::draftPlanProvider(planId))
        ->update(std::make_shared<const engine::FinancialPlan>(plan->copyWith(patch)));
  };
  // Until the first sync hands in the draft's policy.
  const engine::DateTime unset = engine::DateTime::utc(1970);
  cashPolicy_ = new CashPolicyEditor(
      {.policy = noCashLimits(),
       .defaultInflationBaseDate = unset,
       .today = engine::CurrentFinancialState::empty(unset)},
      [toDraft](const CashPolicyPtr& policy) { toDraft({.cashManagementPolicy = policy}); }, column);
  layout->addWidget(cashPolicy_);

  // The body comes from a function, so the table may not exist while the section is closed; the
  // summary set here stands until the first sync counts the rules.
  autoInvestments_ = new CollapsibleSection(
      {.title = QStringLiteral("Auto-Investments"),
       .collapsedSummary = autoInvestmentsSummary(0),
       .child = [this] { return autoInvestmentBody(); },
       .action =
           [this] {
             auto* add = new QPushButton(QStringLiteral("+ Add"));
             add->setObjectName(QStringLiteral("add-auto-investment"));
             add->setAccessibleName(QStringLiteral("+ Add"));
             add->setProperty("variant", "outlined");
             // No id means a new rule.
             connect(add, &QPushButton::clicked, this, [this] { editAutoInvestment(std::nullopt); });
             return add;
           },
       .expanded = false,
       .onExpandedChanged = [this](bool expanded) { autoInvestments_->setHostExpanded(expanded); }},
      column);
  layout->addWidget(autoInvestments_);

  withdrawalPolicy_ = new WithdrawalPolicyCard(
      {.policy = defaultWithdrawals()},
      [toDraft](const WithdrawalPolicyPtr& policy) { toDraft({.taxPolicy = policy}); }, column);
  layout->addWidget(withdrawalPolicy_);
  socialSecuritySlot_ = new QVBoxLayout;
  socialSecuritySlot_->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(socialSecuritySlot_);
  rothConversions_ = new RothConversionCard(container_, planId_, column);
  layout->addWidget(rothConversions_);
  irmaaSlot_ = new QVBoxLayout;
  irmaaSlot_->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(irmaaSlot_);
  layout->addStretch(1);

  auto draftWatcher =
      std::make_unique<app::reactive::StateWatcher>(container_, app::draftPlanProvider(planId_), draftIn);
  auto stateWatcher =
      std::make_unique<app::reactive::StateWatcher>(container_, app::currentFinancialStateProvider, stateIn);
  auto namesWatcher =
      std::make_unique<app::reactive::StateWatcher>(container_, app::knownAccountDisplayNamesProvider, namesIn);
  auto householdWatcher = std::make_unique<app::reactive::StateWatcher>(
      container_, app::currentUserContextProvider,
      [](const std::shared_ptr<const engine::UserAccountContext>& household) { return household; });
  // The loop needs the raw pointers while the local owners still hold them; moving the owners into
  // watchers_ afterwards leaves the watchers at the same address, so the connections stay valid.
  for (auto* watcher : {draftWatcher.get(), stateWatcher.get(), namesWatcher.get(), householdWatcher.get()}) {
    connect(watcher, &app::reactive::StateWatcher::changed, this, &PlanSettingsPage::scheduleSync);
  }
  watchers_.push_back(std::move(draftWatcher));
  watchers_.push_back(std::move(stateWatcher));
  watchers_.push_back(std::move(namesWatcher));
  watchers_.push_back(std::move(householdWatcher));
  // Fills the page with what is already loaded, without waiting for a first change.
  sync();
}

// Null as long as the section's body has not been built.
EntryTable* PlanSettingsPage::autoInvestmentTable() const {
  return autoInvestmentTable_.data();
}

// Reads the provider afresh and can throw when the draft is not available, so callers catch; plan_
// is the copy from the last sync.
engine::FinancialPlanPtr PlanSettingsPage::draft() const {
  return container_.read(app::draftPlanProvider(planId_));
}

std::shared_ptr<const engine::UserAccountContext> PlanSettingsPage::household() const {
  return container_.read(app::currentUserContextProvider);
}

engine::CurrentFinancialState PlanSettingsPage::today() const {
  // While today's finances load or failed to load, the editors see no accounts.
  if (const app::CurrentFinancialStatePtr state = stateIn(container_.read(app::currentFinancialStateProvider))) {
    return *state;
  }
  // The empty state is dated by the clock provider, so a replaced clock also governs this case.
  return engine::CurrentFinancialState::empty(container_.read(app::clockProvider)().toUtc());
}

void PlanSettingsPage::scheduleSync() {
  nextSync_.request();
}

// Brings every card up to the current draft. It may run many times: cards that exist get new
// input, and the three that need a plan are created on the first run that has one.
void PlanSettingsPage::sync() {
  engine::FinancialPlanPtr plan;
  try {
    plan = draft();
  } catch (...) {
    // The plan is gone (deleted, or not loaded yet): the page keeps what it showed.
    return;
  }
  if (!plan) return;
  // Kept for commitPlanName, which compares the typed name with it and restores it when the field
  // is emptied.
  plan_ = plan;
  const QString name = QString::fromStdString(plan->name);
  // A name changed elsewhere shows at once; typing stays while the draft's name does not change,
  // and when a name committed here comes back after a newer one.
  if (!nameEchoes_.isOwnEcho(plan->name) && lastCopiedName_ != plan->name) {
    name_->setText(name);
    lastCopiedName_ = plan->name;
  }
  PlanMilestonesCard::Input milestones{
      .plan = plan, .household = household(), .today = container_.read(app::clockProvider)().toLocal()};
  if (!milestones_) {
    // Made with the first plan: its rows come from the plan.
    milestones_ = new PlanMilestonesCard(std::move(milestones),
                                         [this](const engine::FinancialPlanPtr& changed) { saveImmediately(changed); });
    milestonesSlot_->addWidget(milestones_);
  } else {
    milestones_->setInput(std::move(milestones));
  }
  assumptions_->setPlan(plan);
  // Made once and then only given new plans, so the widget stays the same across syncs.
  if (!irmaaHistory_) {
    irmaaHistory_ =
        new IrmaaHistoryCard(plan, [this](const engine::FinancialPlanPtr& changed) { saveImmediately(changed); });
    irmaaSlot_->addWidget(irmaaHistory_);
  } else {
    irmaaHistory_->setPlan(plan);
  }
  SocialSecurityCard::Input benefits{.plan = plan, .household = household()};
  if (!socialSecurity_) {
    socialSecurity_ = new SocialSecurityCard(
        std::move(benefits), [this](const engine::FinancialPlanPtr& changed) { saveImmediately(changed); });
    socialSecuritySlot_->addWidget(socialSecurity_);
  } else {
    socialSecurity_->setInput(std::move(benefits));
  }

  // Read once, so the cash policy, the withdrawal accounts and the names in the table below all
  // describe the same state.
  const engine::CurrentFinancialState state = today();
  cashPolicy_->setInput({.policy = plan->cashManagementPolicy ? plan->cashManagementPolicy : noCashLimits(),
                         .defaultInflationBaseDate = plan->startDate,
                         .today = state});
  WithdrawalPolicyCard::Input withdrawal{.policy = plan->taxPolicy ? plan->taxPolicy : defaultWithdrawals()};
  // Ids and names are parallel lists, so both must be pushed together for the same index to mean
  // the same account. Cash accounts come first, then investments.
  for (const auto& account : state.cashAccounts) {
    withdrawal.accountIds.push_back(account->id);
    withdrawal.accountNames.push_back(QString::fromStdString(account->name));
  }
  for (const auto& account : state.investmentAccounts) {
    withdrawal.accountIds.push_back(account->id);
    withdrawal.accountNames.push_back(QString::fromStdString(account->name));
  }
  withdrawalPolicy_->setInput(std::move(withdrawal));
  const AccountNames names = accountNameMap(namesIn(container_.read(app::knownAccountDisplayNamesProvider)), state);
  autoInvestments_->setCollapsedSummary(autoInvestmentsSummary(plan->autoInvestments.size()));
  std::vector<AutoInvestmentRow> rows = autoInvestmentRows(*plan, names);
  // Most changes to the draft leave these rows alone, and equal rows skip setting the table's
  // entries again. A renamed account changes a cell and so still gets through.
  if (rows != autoInvestmentRows_) {
    autoInvestmentRows_ = std::move(rows);
    showAutoInvestmentRows();
  }
}

// Writes only to the provider; the page itself is refreshed by the sync that the draft watcher
// asks for.
void PlanSettingsPage::saveImmediately(const engine::FinancialPlanPtr& plan) {
  container_.notifier(app::draftPlanProvider(planId_))->update(plan);
}

void PlanSettingsPage::commitPlanName() {
  if (!plan_) return;
  const QString trimmed = name_->text().trimmed();
  // A plan keeps a name: blank input puts the last synced one back and saves nothing.
  if (trimmed.isEmpty()) {
    name_->setText(QString::fromStdString(plan_->name));
    return;
  }
  const std::string typed = trimmed.toStdString();
  if (typed == plan_->name) return;
  // Both notes must be made before the save. Otherwise a sync set off by it would take the new
  // name for a change from elsewhere and overwrite what is being typed.
  lastCopiedName_ = typed;
  nameEchoes_.emitted(typed);
  saveImmediately(std::make_shared<const engine::FinancialPlan>(plan_->copyWith({.name = typed})));
}

QWidget* PlanSettingsPage::autoInvestmentBody() {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  autoInvestmentTable_ = new EntryTable(body);
  autoInvestmentTable_->setObjectName(QStringLiteral("auto-investment-table"));
  layout->addWidget(autoInvestmentTable_);
  // A new table starts empty, and sync fills it only when the rows change, so the rows gathered
  // while the section was closed are shown here.
  showAutoInvestmentRows();
  return body;
}

void PlanSettingsPage::showAutoInvestmentRows() {
  // With no table built, the rows wait in autoInvestmentRows_ until autoInvestmentBody asks for
  // them.
  if (!autoInvestmentTable_) return;
  // The columns must keep the order in which autoInvestmentRows fills the cells, since cells are
  // matched to them by position.
  std::vector<DataColumn> columns = {{QStringLiteral("Name"), 220},
                                     {QStringLiteral("Strategy"), std::nullopt},
                                     {QStringLiteral("Amount"), std::nullopt, true},
                                     {QStringLiteral("Frequency"), std::nullopt},
                                     {QStringLiteral("From → To"), 260}};
  std::vector<DataRow> rows;
  for (const AutoInvestmentRow& row : autoInvestmentRows_) {
    // Each callback holds its own copy of the id, because autoInvestmentRows_ can be replaced
    // while the table still has the callback.
    rows.push_back({row.cells, [this, id = row.id] { editAutoInvestment(id); },
                    [this, id = row.id] { deleteAutoInvestment(id); }, row.id});
  }
  autoInvestmentTable_->setEntries(std::move(columns), std::move(rows));
}

// Opens the form for the rule with this id, or for a new one when there is none. It looks the rule
// up in the current draft, not in the rows shown.
void PlanSettingsPage::editAutoInvestment(const std::optional<std::string>& id) {
  engine::FinancialPlanPtr plan;
  try {
    plan = draft();
  } catch (...) {
    unexpectedFailureReport(this, openAutoInvestmentAction)(std::current_exception());
    return;
  }
  const engine::AutoInvestmentPtr initial = id ? itemWithId<engine::AutoInvestment>(*plan, *id) : nullptr;
  // The rule left the draft after its row was drawn, so there is nothing to edit and no dialog
  // opens.
  if (id && !initial) return;
  const engine::CurrentFinancialState state = today();
  // Copies the cash accounts as pointers to the general account type, which is the list type
  // choicesOf takes.
  std::vector<engine::InvestmentAccountPtr> cash(state.cashAccounts.begin(), state.cashAccounts.end());
  // The callbacks must exist before the form does, so they share this holder, which is filled once
  // the form is made. The inner QPointer does not own the form and turns null when the form is
  // destroyed.
  const auto form = std::make_shared<QPointer<QWidget>>();
  const bool editing = initial != nullptr;
  // The dialog can outlast the page; the guarded pointer then makes saving do nothing. Cancelling
  // needs only the form.
  auto onSave = [self = QPointer<PlanSettingsPage>(this), form, editing](engine::AutoInvestmentPtr rule) {
    if (self) self->saveAutoInvestment(rule, editing, *form);
  };
  auto onCancel = [form] { closePlanItemEditorDialog(*form); };
  auto* editor = new AutoInvestmentForm({.initial = initial,
                                         .cashAccounts = choicesOf(cash),
                                         .investmentAccounts = choicesOf(state.investmentAccounts),
                                         .context = {plan, household()},
                                         .onSave = std::move(onSave),
                                         .onCancel = std::move(onCancel),
                                         .today = container_.read(app::clockProvider)()});
  *form = editor;
  // An existing rule passes its name to the dialog; a new one has none to pass.
  const std::optional<QString> name = initial ? std::optional(QString::fromStdString(initial->name)) : std::nullopt;
  startReportingFailure(showPlanItemEditorDialog(this, editor, QStringLiteral("Auto-Investment"), name),
                        unexpectedFailureReport(this, openAutoInvestmentAction));
}

// Places the rule in the draft as it is now, not in the plan the dialog was opened with, so
// changes made in between are kept. All steps that can fail on the plan come before anything is
// written.
void PlanSettingsPage::saveAutoInvestment(const engine::AutoInvestmentPtr& rule, bool editing, QWidget* form) {
  engine::FinancialPlanPtr resolved;
  try {
    // An edit of a rule that left the draft meanwhile adds nothing back.
    resolved = withAnchorsResolved(
        withItemPlaced(*draft(), rule, editing ? WhenMissing::keepList : WhenMissing::append), household().get());
  } catch (...) {
    // Another row's link no longer resolves: the dialog stays open on what the user typed.
    unexpectedFailureReport(this, saveAutoInvestmentAction)(std::current_exception());
    // Leaves before the save and the close, so the draft is unchanged.
    return;
  }
  // Opens the section so that the saved rule can be seen in the table.
  autoInvestments_->setHostExpanded(true);
  saveImmediately(resolved);
  // Comes last, because the form holds the user's input until the draft has it.
  closePlanItemEditorDialog(form);
}

// Takes the rule out of a fresh draft, so other edits since the last sync survive; a failure is
// reported and the draft keeps the rule.
void PlanSettingsPage::deleteAutoInvestment(const std::string& id) {
  try {
    saveImmediately(withoutItem<engine::AutoInvestment>(*draft(), id));
  } catch (...) {
    unexpectedFailureReport(this, "delete the auto-investment")(std::current_exception());
  }
}

}  // namespace kestrova::ui
