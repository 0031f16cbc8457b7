/*
 * Edits an investment account held as a balance, a cost basis and percentage weights for stock,
 * bond and cash. Typed texts live in controllers and the other choices in members, which callbacks
 * write and refresh() puts back into the widgets. Two flags decide whether a change of balance is
 * copied to the cost basis. canSave() checks the total of the weights, and submit() turns them
 * into fractions and hands a new account to onSave_. The weights table ties these steps together,
 * as they all walk it in the same order.
 */
#include "ui/pages/financials/investment_account_form.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

#include "app/data/id_generator.h"
#include "engine/base/numbers.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/plan_owner_dropdown.h"
#include "ui/controls/text_controller.h"
#include "ui/editors/form_number_text.h"
#include "ui/pages/financials/account_form_fields.h"
#include "ui/text/enum_labels.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr int typeWidth = 260;
// How far from 100 the weights may total and still be saved.
constexpr double weightTolerance = 0.5;

// Pairs an entity type of the engine's allocation with the key its percentage has in the
// composition field.
struct Weight {
  engine::EntityType type;
  const char* key;
};
// The starting weights, the field's entries, the total, the snapshot and the saved allocation all
// come from this table, so a row added here reaches all of them.
constexpr Weight weights[] = {
    {engine::EntityType::stock, "stock"}, {engine::EntityType::bond, "bond"}, {engine::EntityType::cash, "cash"}};

// Turns stored fractions into rounded percentages: 0.604 becomes 60. A new account starts with 0
// everywhere, a total of 0, so canSave() refuses it until weights are entered.
PercentageCompositionField::Values initialWeights(const InvestmentAccountForm::Initial& account) {
  PercentageCompositionField::Values values;
  for (const Weight& weight : weights) {
    values.insertOrAssign(weight.key,
                          account ? engine::roundHalfAway(account->allocation.getPercentage(weight.type) * 100) : 0);
  }
  return values;
}

// A key that is not in the values counts as 0.
double weightOf(const PercentageCompositionField::Values& values, const char* key) {
  const double* value = values.find(key);
  return value ? *value : 0;
}

// All account types in declaration order.
std::vector<DropdownEntry<engine::InvestmentAccountType>> accountTypeEntries() {
  std::vector<DropdownEntry<engine::InvestmentAccountType>> entries;
  // The cast relies on the enum counting up from 0 in the order of its names.
  for (size_t i = 0; i < engine::investmentAccountTypeNames.names.size(); ++i) {
    const auto type = static_cast<engine::InvestmentAccountType>(i);
    entries.push_back({type, investmentAccountTypeLabel(type)});
  }
  return entries;
}

QString cutZeros(double value) {
  return QString::fromStdString(engine::doubleText(value));
}

}  // namespace

// A null initial means a new account: taxable, reinvesting dividends, with the owner that owners_
// proposes. An account without a cost basis shows its balance in that field. costBasisTyped_
// starts true when the stored basis differs from the balance: with a balance of 10000 and a basis
// of 8000 the basis is left alone, while a basis of 10000, or none, goes on following the balance.
InvestmentAccountForm::InvestmentAccountForm(Initial initial, PlanOwnerOptions owners, OnSave onSave,
                                             std::function<void()> onCancel, QWidget* parent)
    : AccountForm(QStringLiteral("investment-account-form"), std::move(onCancel), parent),
      initial_(std::move(initial)),
      owners_(std::move(owners)),
      onSave_(std::move(onSave)),
      name_(textController(initial_ ? QString::fromStdString(initial_->name) : QString())),
      balance_(textController(initial_ ? wholeAmountText(initial_->totalBalance()) : QString())),
      costBasis_(textController(initial_ ? wholeAmountText(initial_->costBasis().value_or(initial_->totalBalance()))
                                         : QString())),
      type_(initial_ ? initial_->type : engine::InvestmentAccountType::taxableInvestment),
      reinvestDividends_(initial_ ? initial_->reinvestDividends : true),
      owner_(initial_ ? owners_.selectionForAccountOwnerIds(initial_->ownerIds) : owners_.newItemSelection()),
      weights_(initialWeights(initial_)),
      costBasisTyped_(initial_ && initial_->costBasis() && *initial_->costBasis() != initial_->totalBalance()) {
  auto* first = new QWidget(this);
  auto* firstRow = new FlowLayout(Spacing::lg, Spacing::md, first);
  firstRow->addWidget(
      formTextField(name_, QStringLiteral("investment-account-name"), QStringLiteral("Account name"), first));
  QWidget* typeBlock = nullptr;
  typeField_ = formChoiceField<engine::InvestmentAccountType>(
      QStringLiteral("investment-account-type"), QStringLiteral("Account type"), accountTypeEntries(),
      [this](const engine::InvestmentAccountType& type) {
        type_ = type;
        changed();
      },
      typeWidth, &typeBlock, first);
  firstRow->addWidget(typeBlock);
  // owner_ is passed by address so that the field can write the choice into it; there is no
  // callback here that does so, unlike for the account type.
  ownerField_ = ownerField(QStringLiteral("investment-account-owner"), owners_, &owner_, first);
  firstRow->addWidget(ownerField_);
  column()->addWidget(first);

  auto* second = new QWidget(this);
  auto* secondRow = new FlowLayout(Spacing::lg, Spacing::md, second);
  secondRow->addWidget(
      formMoneyField(balance_, QStringLiteral("investment-account-balance"), QStringLiteral("Balance"), second));
  secondRow->addWidget(formMoneyField(costBasis_, QStringLiteral("investment-account-cost-basis"),
                                      QStringLiteral("Cost basis"), second));
  column()->addWidget(second);
  // Both connections are made after the controllers got their starting texts, so filling the form
  // does not count as typing.
  connect(balance_, &TextController::textChanged, this, &InvestmentAccountForm::balanceChanged);
  // A change that does not come from balanceChanged() is the user's own and ends the following.
  // Clearing the field counts as well, and nothing sets the flag back to false.
  connect(costBasis_, &TextController::textChanged, this, [this] {
    if (!settingCostBasis_) costBasisTyped_ = true;
  });

  reinvestField_ = new QCheckBox(QStringLiteral("Reinvest dividends"), this);
  reinvestField_->setObjectName(QStringLiteral("investment-account-reinvest"));
  reinvestField_->setAccessibleName(reinvestField_->text());
  reinvestField_->setToolTip(QStringLiteral("When disabled, dividends remain as cash inside this account."));
  connect(reinvestField_, &QCheckBox::toggled, this, [this](bool on) {
    reinvestDividends_ = on;
    changed();
  });
  column()->addWidget(reinvestField_);
  auto* reinvestHint = plainLabel(QStringLiteral("Turn off to retain dividend payouts as account cash."), this);
  reinvestHint->setProperty("textRole", "muted");
  column()->addWidget(reinvestHint);

  auto* divider = new QFrame(this);
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  column()->addWidget(divider);
  auto* heading = plainLabel(QStringLiteral("Composition % (Stock + Bond + Cash must equal 100):"), this);
  heading->setProperty("textRole", "label");
  column()->addWidget(heading);
  std::vector<CompositionEntry> entries;
  for (const Weight& weight : weights) entries.push_back({weight.key, entityTypeLabel(weight.type)});
  // Starts from weights_ and afterwards reports the whole set of values, which replaces weights_.
  // It gets the same tolerance as canSave(), so the field and the save check agree on when the
  // total is good.
  composition_ = new PercentageCompositionField(
      {.entries = std::move(entries),
       .values = weights_,
       .onChanged =
           [this](const PercentageCompositionField::Values& values) {
             weights_ = values;
             changed();
           },
       .tolerance = weightTolerance,
       .totalTooltip = QStringLiteral("Weights must total 100% before these settings are saved.")},
      this);
  composition_->setObjectName(QStringLiteral("investment-account-composition"));
  column()->addWidget(composition_);
  // Comes after all widgets are made, since refresh() uses the type, owner, reinvest and
  // composition fields without a null check.
  start();
}

void InvestmentAccountForm::balanceChanged(const QString& text) {
  if (costBasisTyped_) return;
  // Setting the text fires the cost basis handler, and the flag tells it that this is a copy.
  // Without it the first key typed in the balance would mark the basis as typed: entering 5000
  // would leave the basis at 5.
  settingCostBasis_ = true;
  costBasis_->setText(text);
  settingCostBasis_ = false;
}

double InvestmentAccountForm::weightTotal() const {
  double total = 0;
  for (const Weight& weight : weights) total += weightOf(weights_, weight.key);
  return total;
}

// The weights are joined into one text of key and value pairs in table order, so equal weights
// give equal texts. An owner without a user id is written as Joint.
FormSnapshot InvestmentAccountForm::snapshot() const {
  QString allocation;
  for (const Weight& weight : weights) {
    allocation += QString::fromUtf8(weight.key) + QStringLiteral(":") + cutZeros(weightOf(weights_, weight.key)) +
                  QStringLiteral(";");
  }
  return {{"name", trimmedText(name_)},
          {"balance", trimmedText(balance_)},
          {"costBasis", trimmedText(costBasis_)},
          {"ownerId", owner_.userId ? QString::fromStdString(*owner_.userId) : QStringLiteral("Joint")},
          {"type", QString::fromUtf8(engine::jsonName(type_).data())},
          {"reinvestDividends", reinvestDividends_ ? QStringLiteral("yes") : QStringLiteral("no")},
          {"allocation", allocation}};
}

bool InvestmentAccountForm::canSave() const {
  // The comparison is strict: 60 + 30 + 9.6 is 0.4 short and passes, while 60 + 30 + 9.5 is
  // exactly 0.5 short and does not.
  return std::fabs(weightTotal() - 100) < weightTolerance;
}

std::optional<QString> InvestmentAccountForm::inputProblem() const {
  return firstProblem({moneyTextProblem(balance_->text()), moneyTextProblem(costBasis_->text())});
}

void InvestmentAccountForm::refresh() {
  typeField_->setValue(type_);
  ownerField_->setSelection(owner_);
  if (reinvestField_->isChecked() != reinvestDividends_) {
    // Keeps the toggled handler from calling changed() for a value that came from the form itself.
    const QSignalBlocker quiet(reinvestField_);
    reinvestField_->setChecked(reinvestDividends_);
  }
  composition_->setValues(weights_);
}

void InvestmentAccountForm::submit() {
  std::vector<engine::EntityType> types;
  std::vector<double> fractions;
  for (const Weight& weight : weights) {
    const double percent = weightOf(weights_, weight.key);
    // Skips the type and its fraction together, so the two lists stay the same length and match by
    // position. Weights of 60, 40 and 0 give stock and bond with 0.6 and 0.4, and no entry for
    // cash.
    if (percent <= 0) continue;
    types.push_back(weight.type);
    // The weights are not scaled to a full 1 here: a total of 99.6 that passed canSave() gives
    // fractions adding up to 0.996.
    fractions.push_back(percent / 100);
  }
  const double balance = typedNumberOr(balance_->text(), 0);
  // A cost basis without a number is saved as the balance. The default frequency and the prior
  // year-end balance have no field in the form, so they are carried over from the edited account;
  // a new one gets quarterly and no prior balance. Leaving either out would lose it on each edit.
  onSave_(std::make_shared<const engine::InvestmentSummaryAccount>(engine::InvestmentSummaryAccountParams{
      .type = type_,
      .allocation = engine::EntityAllocation::fromLists(types, fractions),
      .id = initial_ ? initial_->id : app::IdGenerator::generate(),
      .name = trimmedText(name_).toStdString(),
      .ownerIds = owners_.accountOwnerIdsForSelection(owner_),
      .totalBalance = balance,
      .costBasis = typedNumber(costBasis_->text()).value_or(balance),
      .defaultFrequency = initial_ ? initial_->defaultFrequency() : engine::Frequency::quarterly,
      .priorYearEndBalance = initial_ ? initial_->priorYearEndBalance : std::nullopt,
      .reinvestDividends = reinvestDividends_}));
}

}  // namespace kestrova::ui
