/*
 * Turns the solver's draft and the source plan into the controls for one question at a time, and
 * turns clicks back into draft changes. The constructor builds the sections once; render then
 * copies the draft and plan, shows the section of the current question and fills it in. An edit
 * changes a copy of the draft and sends that to the solver provider's notifier, so the form itself
 * follows only on the next render.
 */
#include "ui/pages/solver/solver_plan_question_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/plan/retirement_income_linking.h"
#include "app/shaping/formatting.h"
#include "app/state/solver/solver_provider.h"
#include "app/state/solver/solver_request_builder.h"
#include "engine/base/numbers.h"
#include "engine/plan/auto_investment.h"
#include "ui/pages/solver/solver_widgets.h"
#include "ui/text/solver_answer_effect_texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// Inflation adjustment wins over a rate of the expense's own, so an expense with both reads as
// using plan inflation. A rate is a fraction: 0.025 reads "2.5% annual growth". A rate of zero
// still counts as set and reads "0.0% annual growth", not a fixed amount.
QString growthLabel(const engine::Expense& expense) {
  if (expense.isInflationAdjusted) return QStringLiteral("uses plan inflation");
  if (expense.annualGrowthRate) {
    return qs(engine::fixedText(*expense.annualGrowthRate * 100, 1)) + QStringLiteral("% annual growth");
  }
  return QStringLiteral("fixed amount");
}

// Serves both the spending list and the savings offset list; only the set of ticked ids differs.
// Rows follow the plan's order, and the yearly amount is divided by 12, so 24000 a year is shown
// as 2000 a month.
std::vector<SolverCheckList::Row> expenseRows(const engine::FinancialPlan& plan, const app::SolverKeySet& ticked) {
  std::vector<SolverCheckList::Row> rows;
  for (const auto& expense : plan.expenses) {
    rows.push_back(
        {expense->id, qs(expense->name),
         qs(app::formatCurrency(expense->annualAmount / 12)) + QStringLiteral("/month · ") + growthLabel(*expense),
         ticked.contains(expense->id)});
  }
  return rows;
}

QPushButton* textButton(const QString& key, const QString& text, IconName iconName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(key);
  button->setAccessibleName(text);
  button->setProperty("variant", "text");
  button->setIcon(icon(iconName, QPalette::Highlight));
  return button;
}

QString userLabel(const engine::UserProfile& user) {
  return qs(user.displayName());
}

}  // namespace

// Starts with no rows; setRows creates them. The prefix joined to a row's id names its check box,
// so two lists over the same expenses, such as targets and offsets, get different object names.
SolverCheckList::SolverCheckList(QString keyPrefix, std::function<void(const std::string&, bool)> onToggled,
                                 QWidget* parent)
    : QWidget(parent), keyPrefix_(std::move(keyPrefix)), onToggled_(std::move(onToggled)) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(Spacing::sm);
}

// Works in two passes: the first adds, drops and reorders widgets and runs only when the sequence
// of ids changed, the second refreshes the contents of every row. Ids must be unique within rows,
// since the map holds one entry per id. An empty vector removes the rows shown so far.
void SolverCheckList::setRows(const std::vector<Row>& rows, bool enabled) {
  std::vector<std::string> order;
  for (const Row& row : rows) order.push_back(row.id);
  if (order != order_) {
    std::map<std::string, Shown> kept;
    for (const Row& row : rows) {
      // Rows that stay are moved out of rows_, so what is left there after the loop is exactly the
      // rows to delete. Going from a, b to b, c keeps b, builds c and leaves a behind.
      if (auto found = rows_.find(row.id); found != rows_.end()) {
        kept.emplace(row.id, found->second);
        rows_.erase(found);
        continue;
      }
      auto* host = new QWidget(this);
      auto* column = new QVBoxLayout(host);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      auto* box = new QCheckBox(row.title, host);
      box->setObjectName(keyPrefix_ + qs(row.id));
      auto* subtitle = roleLabel(QString(), "muted", host);
      subtitle->setContentsMargins(Spacing::xl, 0, 0, 0);
      column->addWidget(box, 0, Qt::AlignLeft);
      column->addWidget(subtitle);
      // clicked fires on user action but not on setChecked, so the refresh below can set ticks
      // without reporting them as edits. The id is captured by value because row refers to the
      // caller's vector, which may be gone by then.
      connect(box, &QCheckBox::clicked, this, [this, id = row.id](bool checked) { onToggled_(id, checked); });
      kept.emplace(row.id, Shown{host, box, subtitle});
    }
    // Deleting the host widget takes its box and subtitle with it, as they are its children. This
    // has to happen before rows_ is replaced, which would lose the pointers.
    for (auto& [id, gone] : rows_) delete gone.row;
    rows_ = std::move(kept);
    // addWidget appends, so taking every row out first and adding them back in turn gives the
    // layout the new order. For a row just built the removal finds nothing.
    for (const std::string& id : order) layout_->removeWidget(rows_.at(id).row);
    for (const std::string& id : order) layout_->addWidget(rows_.at(id).row);
    order_ = order;
  }
  // Runs even when the ids are unchanged, because a title, an amount or a tick can change under
  // the same id.
  for (const Row& row : rows) {
    const Shown& shown = rows_.at(row.id);
    if (shown.box->text() != row.title) shown.box->setText(row.title);
    shown.box->setAccessibleName(row.title);
    if (shown.box->isChecked() != row.checked) shown.box->setChecked(row.checked);
    shown.box->setEnabled(enabled);
    setLabelText(shown.subtitle, row.subtitle);
  }
}

SolverPlanQuestionForm::SolverPlanQuestionForm(app::reactive::ProviderContainer& container, OpenPlanTab openTab,
                                               LinkRowsToRetirement linkRows, QWidget* parent)
    : QWidget(parent), container_(container), openTab_(std::move(openTab)), linkRows_(std::move(linkRows)) {
  setObjectName(QStringLiteral("solver-plan-question-form"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  title_ = roleLabel(QString(), nullptr, this);
  title_->setProperty("weight", "semibold");
  description_ = roleLabel(QString(), "muted", this);
  column->addWidget(title_);
  column->addWidget(description_);
  const auto section = [&] {
    auto* widget = new QWidget(this);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, Spacing::xs, 0, 0);
    layout->setSpacing(Spacing::sm);
    column->addWidget(widget);
    return std::pair{widget, layout};
  };

  auto [spending, spendingLayout] = section();
  spending_ = spending;
  noExpenses_ = roleLabel(QStringLiteral("This plan has no expenses to solve."), nullptr, spending_);
  addExpenses_ = textButton(QStringLiteral("solver-add-plan-expenses"),
                            QStringLiteral("Add expenses in Income & Expenses"), IconName::add, spending_);
  // plan_ is read at click time, so the button opens the plan of the latest render, and does
  // nothing when that had none.
  connect(addExpenses_, &QPushButton::clicked, this, [this] {
    if (plan_) openTab_(plan_->id, app::PlanWorkspaceTab::cashFlow);
  });
  // The pointer to member tells editSet which of the draft's id sets this list edits; the three
  // check lists share that one function.
  expenses_ = new SolverCheckList(
      QStringLiteral("solver-expense-"),
      [this](const std::string& id, bool on) { editSet(&app::SolverDraft::targetExpenseIds, id, on); }, spending_);
  spendingLayout->addWidget(noExpenses_);
  spendingLayout->addWidget(addExpenses_, 0, Qt::AlignLeft);
  spendingLayout->addWidget(expenses_);

  auto [retirement, retirementLayout] = section();
  retirement_ = retirement;
  retirementRule_ = new SolverRuleNote(QStringLiteral("What changing retirement does"), QString(), retirement_);
  retirementRule_->setObjectName(QStringLiteral("solver-plan-retirement-rule"));
  retirementLayout->addWidget(retirementRule_);
  retirementUserField_ = new ChoiceDropdown<std::string>(
      QStringLiteral("Show retirement age for"), [this](const std::optional<std::string>& id) {
        // An empty choice is ignored, so the dropdown can change the member but not clear it.
        if (!id) return;
        app::SolverDraft draft = draft_;
        draft.retirementUserId = id;
        container_.notifier(app::solverProvider)->updateDraft(std::move(draft));
      });
  retirementLayout->addWidget(
      labeledField(QStringLiteral("Show retirement age for"), retirementUserField_, retirement_));
  unlinked_ = new QWidget(retirement_);
  unlinked_->setObjectName(QStringLiteral("solver-retirement-unlinked-note"));
  auto* unlinked = new QVBoxLayout(unlinked_);
  unlinked->setContentsMargins(0, 0, 0, 0);
  unlinkedText_ = roleLabel(QString(), nullptr, unlinked_);
  unlinked->addWidget(unlinkedText_);
  linkButton_ = new QPushButton(QStringLiteral("Choose income to end at retirement"), unlinked_);
  linkButton_->setObjectName(QStringLiteral("solver-link-retirement-button"));
  linkButton_->setAccessibleName(linkButton_->text());
  connect(linkButton_, &QPushButton::clicked, this, [this] {
    // Needs a member as well as a plan; retirementUser_ is the one showRetirement settled on,
    // which may be the household's primary user rather than a choice in the draft.
    if (plan_ && retirementUser_) linkRows_(plan_, *retirementUser_);
  });
  openForLink_ = textButton(QStringLiteral("solver-open-plan-for-retirement-link"),
                            QStringLiteral("Open Income & Expenses"), IconName::workspace, unlinked_);
  connect(openForLink_, &QPushButton::clicked, this, [this] {
    if (plan_) openTab_(plan_->id, app::PlanWorkspaceTab::cashFlow);
  });
  unlinked->addWidget(linkButton_, 0, Qt::AlignLeft);
  unlinked->addWidget(openForLink_, 0, Qt::AlignLeft);
  retirementLayout->addWidget(unlinked_);

  auto [savings, savingsLayout] = section();
  savings_ = savings;
  savingsRules_ = new SolverCheckList(
      QStringLiteral("solver-savings-rule-"),
      [this](const std::string& id, bool on) { editSet(&app::SolverDraft::targetSavingsRuleIds, id, on); }, savings_);
  savingsLayout->addWidget(savingsRules_);
  noRule_ = new QWidget(savings_);
  auto* noRule = new QVBoxLayout(noRule_);
  noRule->setContentsMargins(0, 0, 0, 0);
  noRule->addWidget(roleLabel(QStringLiteral("This plan has no fixed-amount savings rule, so the solver will create "
                                             "one. Choose where the money goes."),
                              nullptr, noRule_));
  saveInto_ =
      new ChoiceDropdown<std::string>(QStringLiteral("Save into"), [this](const std::optional<std::string>& id) {
        if (!id) return;
        app::SolverDraft draft = draft_;
        draft.synthesizedSavingsAccountId = id;
        container_.notifier(app::solverProvider)->updateDraft(std::move(draft));
      });
  saveInto_->setObjectName(QStringLiteral("solver-savings-account"));
  noRule->addWidget(labeledField(QStringLiteral("Save into"), saveInto_, noRule_));
  savingsLayout->addWidget(noRule_);
  // From the divider down, the controls apply whether an existing rule or a new one is varied, so
  // they sit outside both alternatives.
  auto* divider = new QFrame(savings_);
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  savingsLayout->addWidget(divider);
  referenceIncome_ = roleLabel(QString(), nullptr, savings_);
  referenceIncome_->setObjectName(QStringLiteral("solver-savings-reference-income"));
  savingsLayout->addWidget(referenceIncome_);
  auto* givesWay = roleLabel(QStringLiteral("Which spending gives way?"), nullptr, savings_);
  givesWay->setProperty("weight", "semibold");
  savingsLayout->addWidget(givesWay);
  offsets_ = new SolverCheckList(
      QStringLiteral("solver-savings-offset-"),
      [this](const std::string& id, bool on) { editSet(&app::SolverDraft::offsetExpenseIds, id, on); }, savings_);
  savingsLayout->addWidget(offsets_);

  requiredReturn_ = roleLabel(QString(), nullptr, this);
  column->addWidget(requiredReturn_);
}

// Copies the set named by field without id, then adds id back if it is checked. From {a, b},
// unchecking b sends {a} and checking c sends {a, b, c}. The rest of the draft goes along
// unchanged, as updateDraft receives a whole draft. draft_ keeps its old value until render
// replaces it.
void SolverPlanQuestionForm::editSet(app::SolverKeySet app::SolverDraft::*field, const std::string& id, bool checked) {
  app::SolverDraft draft = draft_;
  app::SolverKeySet next;
  for (const std::string& each : draft.*field) {
    if (each != id) next.insert(each);
  }
  if (checked) next.insert(id);
  draft.*field = next;
  container_.notifier(app::solverProvider)->updateDraft(std::move(draft));
}

// Refreshes the members that the click handlers read, then the visible section. The sections of
// other questions are only hidden and keep their old contents until their question is chosen
// again.
void SolverPlanQuestionForm::render(const SolverPageInputs& inputs) {
  draft_ = inputs.session.draft;
  plan_ = inputs.sourcePlan;
  // Leaves the widgets as they were; the members are already updated, so the plan buttons see the
  // null plan and do nothing.
  if (!plan_) return;
  const bool enabled = !inputs.running();
  const app::SolverQuestion question = draft_.question.value_or(app::SolverQuestion::spending);
  setShown(spending_, question == app::SolverQuestion::spending);
  setShown(retirement_, question == app::SolverQuestion::retirement);
  setShown(savings_, question == app::SolverQuestion::savings);
  setShown(requiredReturn_, question == app::SolverQuestion::requiredReturn);
  switch (question) {
    case app::SolverQuestion::spending:
      setLabelText(title_, QStringLiteral("Flexible spending"));
      setLabelText(description_, QStringLiteral("All expenses start selected. Each row keeps its existing growth "
                                                "setting, and plan income is included unchanged."));
      setShown(noExpenses_, plan_->expenses.empty());
      setShown(addExpenses_, plan_->expenses.empty());
      // Called even for a plan without expenses, since the empty list clears rows left from an
      // earlier plan.
      expenses_->setRows(expenseRows(*plan_, draft_.targetExpenseIds), enabled);
      break;
    case app::SolverQuestion::retirement:
      setLabelText(title_, QStringLiteral("Household retirement"));
      setLabelText(description_, QString());
      showRetirement(inputs, enabled);
      break;
    case app::SolverQuestion::savings:
      setLabelText(title_, QStringLiteral("Savings and what pays for it"));
      setLabelText(description_, QStringLiteral("Saving more comes out of spending, dollar for dollar, while you are "
                                                "still working. Retirement spending is left alone."));
      showSavings(inputs, enabled);
      break;
    case app::SolverQuestion::requiredReturn:
      setLabelText(title_, QStringLiteral("Required total stock return"));
      setLabelText(description_, QStringLiteral("The solver varies compound total stock return, including dividend "
                                                "yield. Historical simulations cannot be used because history "
                                                "supplies the return itself."));
      setLabelText(requiredReturn_, draft_.requireSuccessRate
                                        ? QStringLiteral("Random market simulations hold dividend yield and annual "
                                                         "volatility fixed while total return changes.")
                                        : QStringLiteral("A fast projection finds the required steady annual total "
                                                         "return."));
      break;
  }
  // Comes after the switch because it tests the text just set; the retirement question sets an
  // empty one, and its label is hidden.
  setShown(description_, !description_->text().isEmpty());
}

void SolverPlanQuestionForm::showRetirement(const SolverPageInputs& inputs, bool enabled) {
  retirementRule_->setTexts(
      QStringLiteral("What changing retirement does"),
      QStringLiteral("The solver retires everyone in the household in the same calendar month. Retirement-linked "
                     "income, expenses, and scheduled investments move with that date; their amounts and investment "
                     "destinations do not change. ") +
          qs(savedPlanSurplusRoutingText(plan_.get())));
  const engine::UserAccountContext* household = inputs.household.get();
  std::vector<DropdownEntry<std::string>> users;
  if (household) {
    for (const auto& user : household->users) users.push_back({user.id, userLabel(user)});
  }
  retirementUser_ = draft_.retirementUserId;
  // Without a choice in the draft the household's primary user is used, but only for display and
  // linking: the draft stays unset until the user picks someone. With no household or no primary
  // user, retirementUser_ stays empty and the note below is hidden.
  if (!retirementUser_ && household) {
    if (const auto primary = household->primaryUser()) retirementUser_ = primary->id;
  }
  retirementUserField_->setEntries(std::move(users));
  retirementUserField_->setValue(retirementUser_);
  retirementUserField_->setObjectName(QStringLiteral("retirement-user-") + qs(retirementUser_.value_or("")));
  retirementUserField_->setEnabled(enabled);
  const bool unlinked = retirementUser_ && !app::planHasHouseholdRetirementLink(plan_, household);
  setShown(unlinked_, unlinked);
  if (!unlinked) return;
  // Suggested rows decide both the advice and the button: if the plan has income that could end at
  // retirement, the user can choose it from here, otherwise the button leads to the plan's tab.
  const bool suggested = !app::suggestedRetirementIncomeRows(*plan_, *retirementUser_).empty();
  setLabelText(unlinkedText_,
               QStringLiteral("Find Answers tries different retirement dates to find the earliest one that works. "
                              "Nothing in this plan changes when you retire yet, so every date would give the same "
                              "result. ") +
                   (suggested ? QStringLiteral("Choose which income should end when you retire.")
                              : QStringLiteral("Add a salary that ends when you retire, or set an existing income, "
                                               "expense, or scheduled investment to start or end \"At retirement\".")));
  setShown(linkButton_, suggested);
  setShown(openForLink_, !suggested);
  linkButton_->setEnabled(enabled);
}

void SolverPlanQuestionForm::showSavings(const SolverPageInputs& inputs, bool enabled) {
  std::vector<SolverCheckList::Row> rules;
  for (const auto& investment : plan_->autoInvestments) {
    // static_cast does no check at run time, so this comparison is what makes the cast below
    // valid. Investments with other strategies are left out, and a plan holding only those counts
    // as having no rule.
    if (investment->strategyType() != engine::FixedAmountAutoInvestment::strategyName) continue;
    const auto& fixed = static_cast<const engine::FixedAmountAutoInvestment&>(*investment);
    rules.push_back({fixed.id, qs(fixed.name),
                     qs(app::formatCurrency(fixed.amount)) + QStringLiteral(" ") +
                         qs(std::string(engine::jsonName(fixed.frequency))),
                     draft_.targetSavingsRuleIds.contains(fixed.id)});
  }
  setShown(savingsRules_, !rules.empty());
  setShown(noRule_, rules.empty());
  savingsRules_->setRows(rules, enabled);
  std::vector<DropdownEntry<std::string>> accounts;
  if (inputs.financialState) {
    for (const auto& account : inputs.financialState->investmentAccounts) {
      accounts.push_back({account->id, qs(account->name)});
    }
  }
  saveInto_->setEntries(std::move(accounts));
  saveInto_->setValue(draft_.synthesizedSavingsAccountId);
  saveInto_->setEnabled(enabled);
  setLabelText(referenceIncome_, QStringLiteral("Percentage of ") +
                                     qs(app::formatCurrency(app::earnedIncomeInFirstFullYear(*plan_))) +
                                     QStringLiteral(" of earned income a year. Pension, rental, and Social Security "
                                                    "are not counted."));
  // Same expenses as the spending question but ticked from offsetExpenseIds, so the two selections
  // are independent.
  offsets_->setRows(expenseRows(*plan_, draft_.offsetExpenseIds), enabled);
}

}  // namespace kestrova::ui
