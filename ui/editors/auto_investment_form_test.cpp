/*
 * Drives the form through its widgets, by object name, and looks at the rules that come out of
 * onSave. The fixture's open() builds a form around a rule or around none; clicks and typed texts
 * then change it, and the saved rules gather in saved_. Whether Save is enabled serves as the sign
 * that the form sees a change it can store. The cases cover the defaults, the account lookup, the
 * order of income types, values that are not on the form, and missing accounts.
 */
#include "ui/editors/auto_investment_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "ui/editors/form_test_support.h"

namespace kestrova::ui {
namespace {

using engine::FixedAmountAutoInvestment;
using engine::Frequency;
using engine::IncomePercentageAutoInvestment;
using engine::IncomeType;
using testing::buttonOf;
using testing::choose;
using testing::chosen;
using testing::fieldOf;
using testing::moneyText;
using testing::retype;

// Plain account ids, without the "_cash" that rules carry. The order matters: "abc" and "brk" come
// first and are therefore the fallbacks the tests expect.
const std::vector<AccountChoice> cash{{"abc", QStringLiteral("Checking")}, {"def", QStringLiteral("Savings")}};
const std::vector<AccountChoice> investments{{"brk", QStringLiteral("Brokerage")}, {"ira", QStringLiteral("IRA")}};

// The default target "ira" is the second investment account, so finding it selected proves that it
// was read from the rule; the fallback would give "brk".
engine::AutoInvestmentParams common(std::string source, std::string target = "ira") {
  return {.id = "r1",
          .name = "Monthly buy",
          .sourceCashEntityId = std::move(source),
          .targetInvestmentAccountId = std::move(target),
          .frequency = Frequency::quarterly};
}

// Holds one form at a time and the rules it has saved. save(), pressSave() and tick() work on the
// current form, so open() has to be called first.
class AutoInvestmentFormTest : public ::testing::Test {
 protected:
  // Replaces the previous form, which ends the life of any reference an earlier call returned.
  // saved_ is not emptied, so a test that opens two forms finds the rules of both in it.
  AutoInvestmentForm& open(engine::AutoInvestmentPtr initial, std::vector<AccountChoice> cashAccounts = cash,
                           std::vector<AccountChoice> investmentAccounts = investments) {
    form_ = std::make_unique<AutoInvestmentForm>(AutoInvestmentForm::Input{
        .initial = std::move(initial),
        .cashAccounts = std::move(cashAccounts),
        .investmentAccounts = std::move(investmentAccounts),
        .context = {testing::planFrom2025(), testing::householdOf(1)},
        .onSave = [this](engine::AutoInvestmentPtr rule) { saved_.push_back(std::move(rule)); },
        .onCancel = [] {}});
    form_->show();
    return *form_;
  }
  QPushButton* save() { return buttonOf(*form_, QStringLiteral("auto-investment-form-save")); }
  void pressSave() { QTest::mouseClick(save(), Qt::LeftButton); }
  // Clicks the box, so it turns a ticked type off as well as an unticked one on. ASSERT_NE needs a
  // function returning void and leaves just this helper, not the calling test.
  void tick(IncomeType type) {
    auto* box = form_->findChild<QCheckBox*>(QStringLiteral("auto-investment-income-type-") +
                                             QString::fromUtf8(engine::jsonName(type).data()));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton);
  }

  std::unique_ptr<AutoInvestmentForm> form_;
  std::vector<engine::AutoInvestmentPtr> saved_;
};

TEST_F(AutoInvestmentFormTest, ANewRuleBuysMonthlyFromTheFirstCashIntoTheFirstInvestmentAccount) {
  AutoInvestmentForm& form = open(nullptr);
  EXPECT_EQ(chosen<AutoInvestmentStrategy>(form, "auto-investment-strategy-field"),
            AutoInvestmentStrategy::fixedAmount);
  EXPECT_EQ(chosen<Frequency>(form, "auto-investment-frequency-field"), Frequency::monthly);
  EXPECT_EQ(chosen<std::string>(form, "auto-investment-source-field"), std::optional<std::string>("abc"));
  EXPECT_EQ(chosen<std::string>(form, "auto-investment-target-field"), std::optional<std::string>("brk"));
  // Both accounts are already chosen, yet an untouched new form offers nothing to save. The amount
  // typed next is the first change.
  EXPECT_FALSE(save()->isEnabled());
  retype(form, "auto-investment-amount-field", QStringLiteral("500"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_[0]->sourceCashEntityId, "abc_cash");
  EXPECT_EQ(saved_[0]->targetInvestmentAccountId, "brk");
  EXPECT_EQ(static_cast<const FixedAmountAutoInvestment&>(*saved_[0]).amount, 500.0);
}

// A rule's cash entity "abc_cash" is the account abc; one whose account is gone falls back to the
// first cash account without counting as a change.
TEST_F(AutoInvestmentFormTest, TheSourceAccountIsFoundThroughItsCashEntity) {
  struct Case {
    std::string source;
    std::string chosen;
  };
  // "def" is the second account, so it can't be the result of the fallback. "deleted" is in
  // neither position, so the first account "abc" is expected.
  for (const Case& c : {Case{"def_cash", "def"}, Case{"deleted_cash", "abc"}}) {
    SCOPED_TRACE(c.source);
    AutoInvestmentForm& form =
        open(std::make_shared<const FixedAmountAutoInvestment>(common(c.source), FixedAmountAutoInvestment::Params{}));
    EXPECT_EQ(chosen<std::string>(form, "auto-investment-source-field"), std::optional(c.chosen));
    EXPECT_EQ(chosen<std::string>(form, "auto-investment-target-field"), std::optional<std::string>("ira"));
    EXPECT_FALSE(save()->isEnabled());
  }
}

// Unticking a type that is not the last and ticking it again moves it to the end: a change, saved
// in the new order. The last one unticked and ticked again is where it was.
TEST_F(AutoInvestmentFormTest, TickedIncomeTypesKeepTheOrderTheyWereTickedIn) {
  open(std::make_shared<const IncomePercentageAutoInvestment>(
      common("abc_cash"),
      IncomePercentageAutoInvestment::Params{.incomePercentage = 0.1,
                                             .incomeSourceTypes = {IncomeType::salary, IncomeType::pension}}));
  tick(IncomeType::pension);
  tick(IncomeType::pension);
  EXPECT_FALSE(save()->isEnabled());
  // The list goes from salary, pension to pension and then to pension, salary. The same boxes are
  // ticked as at the start, so the order is all that differs.
  tick(IncomeType::salary);
  tick(IncomeType::salary);
  EXPECT_TRUE(save()->isEnabled());
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(static_cast<const IncomePercentageAutoInvestment&>(*saved_[0]).incomeSourceTypes,
            (std::vector{IncomeType::pension, IncomeType::salary}));
}

// Neither a fixed amount's inflation adjustment nor an income share's named incomes is on the
// form; an edit keeps them, also after the strategy was switched away and back.
TEST_F(AutoInvestmentFormTest, AnEditKeepsWhatTheFormDoesNotShow) {
  const engine::DateTime base = engine::DateTime::utc(2024, 1, 1);
  AutoInvestmentForm& fixed = open(std::make_shared<const FixedAmountAutoInvestment>(
      common("abc_cash"),
      FixedAmountAutoInvestment::Params{.amount = 400, .inflationAdjusted = true, .inflationBaseDate = base}));
  EXPECT_EQ(moneyText(fixed, "auto-investment-amount-field"), QStringLiteral("400"));
  // The stored rule stays in the form's input during both switches, and submit() looks there for
  // the inflation values once the strategy is a fixed amount again.
  choose(fixed, "auto-investment-strategy-field", AutoInvestmentStrategy::incomePercentage);
  choose(fixed, "auto-investment-strategy-field", AutoInvestmentStrategy::fixedAmount);
  retype(fixed, "auto-investment-amount-field", QStringLiteral("450"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  const auto& kept = static_cast<const FixedAmountAutoInvestment&>(*saved_[0]);
  EXPECT_TRUE(kept.inflationAdjusted);
  EXPECT_EQ(kept.inflationBaseDate, std::optional(base));
  EXPECT_EQ(kept.amount, 450.0);

  // From here on the first form is gone and its reference must not be used. Its rule remains in
  // saved_, which is why the next save is expected at index 1.
  AutoInvestmentForm& share = open(std::make_shared<const IncomePercentageAutoInvestment>(
      common("abc_cash"),
      IncomePercentageAutoInvestment::Params{.incomePercentage = 0.15, .incomeSourceIds = {"salary-1", "bonus-2"}}));
  EXPECT_EQ(fieldOf(share, "auto-investment-percentage-field")->text(), QStringLiteral("15.0"));
  retype(share, "auto-investment-percentage-field", QStringLiteral("20"));
  pressSave();
  ASSERT_EQ(saved_.size(), 2u);
  const auto& shared = static_cast<const IncomePercentageAutoInvestment&>(*saved_[1]);
  EXPECT_EQ(shared.incomeSourceIds, (std::vector<std::string>{"salary-1", "bonus-2"}));
  // The typed 20 is a percentage and the rule holds a share, so the comparison allows for rounding
  // in the conversion.
  EXPECT_DOUBLE_EQ(shared.incomePercentage, 0.2);
}

TEST_F(AutoInvestmentFormTest, WithoutBothKindsOfAccountNothingCanBeSaved) {
  AutoInvestmentForm& form = open(nullptr, cash, {});
  EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("auto-investment-target-field")), nullptr);
  auto* note = form.findChild<QLabel*>(QStringLiteral("auto-investment-accounts-missing"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text().toStdString(),
            "A cash account and an investment account must be added on the Current Financials page before an "
            "auto-investment can be saved.");
  // The name gives the form a change to save. Save staying disabled is then due to the missing
  // investment account and not to an untouched form.
  retype(form, "auto-investment-name-field", QStringLiteral("Savings plan"));
  EXPECT_FALSE(save()->isEnabled());
}

}  // namespace
}  // namespace kestrova::ui
