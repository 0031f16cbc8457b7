/*
 * Shows one plan's incomes and expenses and turns each add, edit or delete into an update of the
 * plan's draft. Data runs in a circle: a section's callback opens an editor or removes an item,
 * the result is written to the draft, the watcher asks for a sync, and sync rebuilds the view and
 * pushes it into the widgets. The edit paths therefore leave tables and tiles alone. Templates
 * hold the steps that both kinds of item share, and a traits struct supplies the form type and the
 * wording.
 */
#include "ui/pages/cashflow/cash_flow_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/services/app_error_log.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/owner_selector.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/unexpected_failure_report.h"
#include "ui/editors/expense_form.h"
#include "ui/editors/income_form.h"
#include "ui/editors/plan_item_editor_dialog.h"
#include "ui/editors/plan_item_placement.h"
#include "ui/pages/cashflow/cash_flow_section.h"
#include "ui/results/verdict_block.h"
#include "ui/text/texts.h"

namespace kestrova::ui {

namespace {

// The words of each kind of item on this page.
template <typename T>
struct CashFlowItemTexts;

// The primary template is only declared, so using the page's templates with a type that has no
// specialisation fails to compile.
template <>
struct CashFlowItemTexts<engine::Income> {
  using Form = IncomeForm;
  static constexpr const char* label = "Income";
  static constexpr const char* saved = "Income saved.";
  static constexpr const char* deleted = "Income deleted.";
  // Completes a failure message such as "Unable to save the expense. Please try again.", hence the
  // lower case and the missing full stop.
  static constexpr const char* saveAction = "save the income";
  static constexpr const char* deleteAction = "delete the income";
  static constexpr const char* openAction = "open the income";
};

template <>
struct CashFlowItemTexts<engine::Expense> {
  using Form = ExpenseForm;
  static constexpr const char* label = "Expense";
  static constexpr const char* saved = "Expense saved.";
  static constexpr const char* deleted = "Expense deleted.";
  static constexpr const char* saveAction = "save the expense";
  static constexpr const char* deleteAction = "delete the expense";
  static constexpr const char* openAction = "open the expense";
};

// Hands the watcher the whole draft; deciding whether anything shown has changed is left to sync.
engine::FinancialPlanPtr draftIn(const engine::FinancialPlanPtr& draft) {
  return draft;
}

}  // namespace

CashFlowPage::CashFlowPage(app::reactive::ProviderContainer& container, std::string planId, QWidget* parent)
    : QWidget(parent), container_(container), planId_(std::move(planId)) {
  setObjectName(QStringLiteral("cash-flow-page"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* layout = nullptr;
  // centredPageColumn sets `layout`, which is null until then; the column widget is read back from
  // it to be the parent of the blocks below.
  outer->addWidget(centredPageColumn(QStringLiteral("cash-flow-scroll"), layout, this));
  column_ = layout->parentWidget();

  note_ = new VerdictBlock(column_);
  note_->setObjectName(QStringLiteral("cash-flow-note"));
  note_->hide();
  layout->addWidget(note_);
  // Keeps the tiles' place between the note and the sections, so that a replaced row lands in the
  // same spot.
  tilesSlot_ = new QVBoxLayout;
  tilesSlot_->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(tilesSlot_);

  incomes_ = new CashFlowSection(
      {.key = QStringLiteral("cash-flow-incomes"),
       .title = QStringLiteral("Income sources"),
       .addLabel = QStringLiteral("Add Income"),
       .emptyTitle = QStringLiteral("No income sources yet"),
       .emptyMessage = QStringLiteral("Add recurring income so projections can model cash coming into the plan."),
       .onAdd = [this] { editIncome(std::nullopt); },
       .onEdit = [this](const std::string& id) { editIncome(id); },
       .onDelete = [this](const std::string& id) { remove<engine::Income>(id); }},
      column_);
  layout->addWidget(incomes_);
  expenses_ = new CashFlowSection(
      {.key = QStringLiteral("cash-flow-expenses"),
       .title = QStringLiteral("Expense commitments"),
       .addLabel = QStringLiteral("Add Expense"),
       .emptyTitle = QStringLiteral("No expense commitments yet"),
       .emptyMessage = QStringLiteral("Add recurring expenses so projections can estimate how long the plan lasts."),
       .onAdd = [this] { editExpense(std::nullopt); },
       .onEdit = [this](const std::string& id) { editExpense(id); },
       .onDelete = [this](const std::string& id) { remove<engine::Expense>(id); }},
      column_);
  layout->addWidget(expenses_);
  layout->addStretch(1);

  auto watcher = std::make_unique<app::reactive::StateWatcher>(container_, app::draftPlanProvider(planId_), draftIn);
  connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &CashFlowPage::scheduleSync);
  watchers_.push_back(std::move(watcher));
  // Called directly, not through scheduleSync, so the page has its content once constructed if the
  // draft can be read.
  sync();
}

engine::FinancialPlanPtr CashFlowPage::draft() const {
  return container_.read(app::draftPlanProvider(planId_));
}

std::shared_ptr<const engine::UserAccountContext> CashFlowPage::household() const {
  return container_.read(app::currentUserContextProvider);
}

void CashFlowPage::scheduleSync() {
  nextSync_.request();
}

// Returns early when the new view equals the last one, so a draft change that alters nothing
// visible leaves the widgets alone. `shown_` is replaced last: until then it describes what the
// widgets hold, and the caption test relies on that.
void CashFlowPage::sync() {
  engine::FinancialPlanPtr plan;
  try {
    plan = draft();
  } catch (...) {
    // The plan is gone (deleted, or not loaded yet): the page keeps what it showed.
    return;
  }
  if (!plan) return;
  CashFlowView view = cashFlowView(*plan);
  if (shown_ && *shown_ == view) return;
  if (view.note) note_->setVerdict(*view.note);
  note_->setVisible(view.note.has_value());
  if (!shown_ || shown_->totalsCaption != view.totalsCaption) {
    // The captions are fixed in the tiles: a new first year brings new tiles.
    if (tiles_) tiles_->deleteLater();
    incomeTile_ = new MetricTile(QStringLiteral("Annual income"), view.annualIncome, view.totalsCaption);
    incomeTile_->setObjectName(QStringLiteral("cash-flow-annual-income"));
    expenseTile_ = new MetricTile(QStringLiteral("Annual expenses"), view.annualExpenses, view.totalsCaption);
    expenseTile_->setObjectName(QStringLiteral("cash-flow-annual-expenses"));
    tiles_ = metricRow({incomeTile_, expenseTile_}, column_);
    tilesSlot_->addWidget(tiles_);
  } else {
    // Reached only after an earlier pass has filled `shown_`, and that pass also created both
    // tiles, so the pointers are set.
    incomeTile_->value()->setText(view.annualIncome);
    expenseTile_->value()->setText(view.annualExpenses);
  }
  incomes_->setRows(view.incomes, view.showsActive);
  expenses_->setRows(view.expenses, view.showsActive);
  shown_ = std::move(view);
}

void CashFlowPage::editIncome(const std::optional<std::string>& id) {
  openEditor<engine::Income>(id);
}

void CashFlowPage::editExpense(const std::optional<std::string>& id) {
  openEditor<engine::Expense>(id);
}

template <typename T>
void CashFlowPage::openEditor(const std::optional<std::string>& id) {
  using Words = CashFlowItemTexts<T>;
  engine::FinancialPlanPtr plan;
  try {
    plan = draft();
  } catch (...) {
    unexpectedFailureReport(this, Words::openAction)(std::current_exception());
    return;
  }
  const std::shared_ptr<const T> initial = id ? itemWithId<T>(*plan, *id) : nullptr;
  // An id the draft no longer holds stops here; going on with a null `initial` would open the
  // editor for a new item instead.
  if (id && !initial) return;
  const std::shared_ptr<const engine::UserAccountContext> household = this->household();
  // The form needs its callbacks at construction, yet they must close that same form. They share
  // this holder, which is filled once the form exists and reads null after the form is destroyed.
  const auto form = std::make_shared<QPointer<QWidget>>();
  const bool editing = initial != nullptr;
  // The page can go away while the dialog is open: the save is then skipped and the dialog still
  // closes. A failed update is caught inside upsert, so the dialog closes after that too.
  auto onSave = [self = QPointer<CashFlowPage>(this), form, editing](std::shared_ptr<const T> item) {
    if (self) self->upsert<T>(item, editing);
    closePlanItemEditorDialog(*form);
  };
  auto onCancel = [form] { closePlanItemEditorDialog(*form); };
  auto* editor = new typename Words::Form({.initial = initial,
                                           .ownerOptions = PlanOwnerOptions::fromUserContext(household.get()),
                                           .context = {plan, household},
                                           .onSave = std::move(onSave),
                                           .onCancel = std::move(onCancel)});
  *form = editor;
  // With a name the title reads like "Edit Expense: Rent"; without one it reads like "Add Income".
  const std::optional<QString> name = initial ? std::optional(QString::fromStdString(initial->name)) : std::nullopt;
  startReportingFailure(showPlanItemEditorDialog(this, editor, QString::fromUtf8(Words::label), name),
                        unexpectedFailureReport(this, Words::openAction));
}

// Places the item in the draft as it is now, not in the plan the editor opened with, so other
// changes made meanwhile are kept. If placing, resolving the anchors or updating throws, the
// failure is reported and the success message is skipped.
template <typename T>
void CashFlowPage::upsert(const std::shared_ptr<const T>& item, bool editing) {
  using Words = CashFlowItemTexts<T>;
  try {
    // An edit of an item that left the draft meanwhile adds nothing back.
    const engine::FinancialPlanPtr placed =
        withItemPlaced(*draft(), item, editing ? WhenMissing::keepList : WhenMissing::append);
    container_.notifier(app::draftPlanProvider(planId_))->update(withAnchorsResolved(placed, household().get()));
  } catch (...) {
    unexpectedFailureReport(this, Words::saveAction)(std::current_exception());
    return;
  }
  showSnackBar(this, QString::fromUtf8(Words::saved));
}

// Takes the item out at once, without asking first. The table row disappears later, when the
// draft's change leads to a sync.
template <typename T>
void CashFlowPage::remove(const std::string& id) {
  using Words = CashFlowItemTexts<T>;
  try {
    container_.notifier(app::draftPlanProvider(planId_))->update(withoutItem<T>(*draft(), id));
  } catch (...) {
    unexpectedFailureReport(this, Words::deleteAction)(std::current_exception());
    return;
  }
  showSnackBar(this, QString::fromUtf8(Words::deleted));
}

}  // namespace kestrova::ui
