/*
 * Types into the cash account, investment account and debt forms in a real window, saves, and
 * checks the object a form hands to its callback. Shown owns the window and makes the keystrokes;
 * a test that saves keeps the result in a local pointer, which stays null as long as nothing was
 * saved. The cases cover rounding when a form opens, when Save is enabled, amounts that are
 * refused and the defaults of empty fields.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "engine/state/investment_summary_account.h"
#include "ui/controls/percentage_composition_field.h"
#include "ui/controls/percentage_text_field.h"
#include "ui/pages/financials/cash_account_form.h"
#include "ui/pages/financials/debt_form.h"
#include "ui/pages/financials/investment_account_form.h"

// The cash account, investment account and debt forms, as the Current Financials page feeds them.
namespace kestrova::ui {
namespace {

using engine::DateTime;

// "u1" is the primary user, who owns a new investment account by default; both members together
// count as Joint.
const PlanOwnerOptions twoMembers = PlanOwnerOptions::fromUserContext(
    std::make_shared<const engine::UserAccountContext>(
        engine::UserAccountContext{.users = {{.id = "u1", .name = "Sam", .birthYear = 1970, .birthMonth = 1},
                                             {.id = "u2", .name = "Alex", .birthYear = 1972, .birthMonth = 5}},
                                   .primaryUserId = "u1"})
        .get());

// A form in a window, typed into as the user does.
template <typename Form>
struct Shown {
  // The window becomes the form's parent and deletes it, so `form` is valid as long as this object
  // lives.
  explicit Shown(Form* made) : form(made) {
    form->setParent(&window);
    window.resize(900, 700);
    window.show();
    // Keyboard focus goes to widgets of the active window, and the typing below relies on it.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
  }
  // Null when the form has no line edit with that object name.
  QLineEdit* edit(const char* key) const { return form->template findChild<QLineEdit*>(QString::fromUtf8(key)); }
  void retype(QLineEdit* field, const char* text) {
    field->setFocus();
    // With everything selected, the first key typed replaces the old text.
    field->selectAll();
    // Typing an empty string would send no key and leave the old text, so the selection is deleted
    // instead.
    if (*text == '\0') {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(field, text);
    }
  }
  void retype(const char* key, const char* text) { retype(edit(key), text); }
  bool canSave() const { return form->saveButton()->isEnabled(); }

  QWidget window;
  Form* form;
};

TEST(CashAccountFormTest, OpensWholeDollarsAndSavesAChangeOnTheSameAccount) {
  engine::SavingAccountPtr saved;
  // Stored under an investment type on purpose: the form saves it as cash, as the last check
  // shows.
  const auto stored = std::make_shared<const engine::SavingAccount>(
      engine::SavingAccount::withType(engine::InvestmentAccountType::taxableInvestment, "c1", "Checking", {"u1"}, 7.6));
  Shown<CashAccountForm> shown(new CashAccountForm(
      stored, twoMembers, [&](engine::SavingAccountPtr account) { saved = std::move(account); }, nullptr));
  EXPECT_EQ(shown.edit("cash-account-balance")->text(), "8");
  // Showing 7.6 as 8 does not count as a change, so there is nothing to save yet.
  EXPECT_FALSE(shown.canSave());
  // A change and its undoing leave the form clean.
  shown.retype("cash-account-name", "Checking 2");
  EXPECT_TRUE(shown.canSave());
  shown.retype("cash-account-name", "Checking");
  EXPECT_FALSE(shown.canSave());
  shown.retype("cash-account-name", "  House account ");
  shown.form->saveButton()->click();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->id, "c1");
  EXPECT_EQ(saved->name, "House account");
  // The balance is saved as shown, so the stored 7.6 becomes 8 although only the name was edited.
  EXPECT_EQ(saved->balance, 8);
  EXPECT_EQ(saved->ownerIds, (std::vector<std::string>{"u1"}));
  EXPECT_EQ(saved->type, engine::InvestmentAccountType::cash);
}

// A balance too large for a plan is refused with what to change, never stored as $0; a name
// too long for a backup cannot be typed.
TEST(CashAccountFormTest, ABalanceThePlanCannotHoldIsRefusedWithWhatToChange) {
  engine::SavingAccountPtr saved;
  const auto stored = std::make_shared<const engine::SavingAccount>(
      engine::SavingAccount::withType(engine::InvestmentAccountType::cash, "c1", "Checking", {"u1"}, 100));
  Shown<CashAccountForm> shown(new CashAccountForm(
      stored, twoMembers, [&](engine::SavingAccountPtr account) { saved = std::move(account); }, nullptr));
  const auto* problem = shown.form->findChild<QLabel*>(QStringLiteral("cash-account-form-input-problem"));
  ASSERT_NE(problem, nullptr);
  // Four hundred nines lie far beyond the largest double, about 1.8e308, so the text has no finite
  // value.
  shown.retype("cash-account-balance", std::string(400, '9').c_str());
  EXPECT_TRUE(problem->isVisible());
  EXPECT_EQ(problem->text(), "Enter an amount of at most $1,000,000,000,000.");
  EXPECT_FALSE(shown.canSave());
  // A click on a disabled button does nothing, so the callback is not reached.
  shown.form->saveButton()->click();
  EXPECT_EQ(saved, nullptr);

  // A name stops at the length a backup of the account may hold.
  shown.retype("cash-account-name", std::string(300, 'x').c_str());
  // Of the 300 characters typed, the field keeps the first 200.
  EXPECT_EQ(shown.edit("cash-account-name")->text(), QString(200, QLatin1Char('x')));

  // Exactly the limit named in the message: it is allowed, so the problem goes away and the form
  // can be saved.
  shown.retype("cash-account-balance", "1000000000000");
  EXPECT_FALSE(problem->isVisible());
  ASSERT_TRUE(shown.canSave());
  shown.form->saveButton()->click();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->balance, 1e12);
}

TEST(InvestmentAccountFormTest, ANewAccountTotalsItsWeightsAndMirrorsTheBalanceIntoTheCostBasis) {
  engine::InvestmentAccountPtr saved;
  Shown<InvestmentAccountForm> shown(new InvestmentAccountForm(
      nullptr, twoMembers, [&](engine::InvestmentAccountPtr account) { saved = std::move(account); }, nullptr));
  EXPECT_FALSE(shown.canSave());
  shown.retype("investment-account-name", "Brokerage");
  // Weights of 0, 0 and 0 total nothing: still not savable.
  EXPECT_FALSE(shown.canSave());
  QLineEdit* stock = shown.form->composition()->field("stock")->lineEdit();
  shown.retype(stock, "60");
  // Typing 60 for stock makes the form fill in bond with the remaining 40, so the weights total
  // 100 and Save is enabled.
  EXPECT_EQ(shown.form->composition()->field("bond")->lineEdit()->text(), "40");
  EXPECT_TRUE(shown.canSave());

  shown.retype("investment-account-balance", "50000");
  // The cost basis follows the balance until the user types one; after 40000 is typed, the new
  // balance of 55000 leaves it alone.
  EXPECT_EQ(shown.edit("investment-account-cost-basis")->text(), "50,000");
  shown.retype("investment-account-cost-basis", "40000");
  shown.retype("investment-account-balance", "55000");
  EXPECT_EQ(shown.edit("investment-account-cost-basis")->text(), "40,000");

  shown.form->saveButton()->click();
  ASSERT_NE(saved, nullptr);
  const auto& account = static_cast<const engine::InvestmentSummaryAccount&>(*saved);
  // The third weight stayed at 0 and is not stored, so only stock and bond remain.
  EXPECT_EQ(account.allocation.percentages().size(), 2u);
  EXPECT_DOUBLE_EQ(account.allocation.getPercentage(engine::EntityType::stock), 0.6);
  EXPECT_DOUBLE_EQ(account.allocation.getPercentage(engine::EntityType::bond), 0.4);
  EXPECT_EQ(account.totalBalance(), 55000);
  EXPECT_EQ(account.costBasis(), 40000);
  EXPECT_EQ(account.type, engine::InvestmentAccountType::taxableInvestment);
  // The owner was not touched, so the account belongs to the primary user.
  EXPECT_EQ(account.ownerIds, (std::vector<std::string>{"u1"}));
  EXPECT_EQ(account.defaultFrequency(), engine::Frequency::quarterly);
}

TEST(InvestmentAccountFormTest, ThirdsOpenAsWholeWeightsThatMustBeBroughtToAHundred) {
  engine::InvestmentAccountPtr saved;
  const auto thirds = std::make_shared<const engine::InvestmentSummaryAccount>(engine::InvestmentSummaryAccountParams{
      .allocation = engine::EntityAllocation::fromLists(
          {engine::EntityType::stock, engine::EntityType::bond, engine::EntityType::cash}, {1.0 / 3, 1.0 / 3, 1.0 / 3}),
      .id = "inv",
      .name = "Thirds",
      .ownerIds = {"u1", "u2"},
      .totalBalance = 9000});
  Shown<InvestmentAccountForm> shown(new InvestmentAccountForm(
      thirds, twoMembers, [&](engine::InvestmentAccountPtr account) { saved = std::move(account); }, nullptr));
  for (const char* key : {"stock", "bond", "cash"}) {
    // A third is 33.3 percent and opens as the whole weight 33.
    EXPECT_EQ(shown.form->composition()->field(key)->lineEdit()->text(), "33") << key;
  }
  // 33 + 33 + 33 falls a whole point short of 100: renaming alone cannot be saved.
  EXPECT_FALSE(shown.canSave());
  shown.retype("investment-account-name", "Thirds renamed");
  EXPECT_FALSE(shown.canSave());
  // 34 + 33 + 33 makes 100, which lets the renamed account be saved.
  shown.retype(shown.form->composition()->field("stock")->lineEdit(), "34");
  ASSERT_TRUE(shown.canSave());
  shown.form->saveButton()->click();
  ASSERT_NE(saved, nullptr);
  const auto& account = static_cast<const engine::InvestmentSummaryAccount&>(*saved);
  EXPECT_DOUBLE_EQ(account.allocation.getPercentage(engine::EntityType::stock), 0.34);
  double total = 0;
  for (const auto& [type, fraction] : account.allocation.percentages()) total += fraction;
  // Compared with a tolerance, since 0.34, 0.33 and 0.33 have no exact binary form and their sum
  // may miss 1 by a rounding error.
  EXPECT_NEAR(total, 1.0, 1e-9);
  // Owned by both: Joint, which stores no owner.
  EXPECT_TRUE(account.ownerIds.empty());
  EXPECT_EQ(account.id, "inv");
  EXPECT_EQ(account.name, "Thirds renamed");
}

TEST(DebtFormTest, ARateTypedInPercentIsStoredAsAFractionAndEmptyFieldsTakeTheirDefaults) {
  engine::DebtPtr saved;
  // The last argument is a clock fixed at one moment, so the origination date a new debt gets by
  // default can be checked exactly.
  Shown<DebtForm> shown(new DebtForm(
      nullptr, [&](engine::DebtPtr debt) { saved = std::move(debt); }, nullptr,
      [] { return DateTime::local(2025, 3, 7, 9, 30); }));
  EXPECT_FALSE(shown.canSave());
  shown.retype("debt-name", "Card");
  shown.retype("debt-balance", "4200");
  shown.retype("debt-rate", "5.25");
  shown.form->saveButton()->click();
  ASSERT_NE(saved, nullptr);
  // 5.25 percent divided by 100.
  EXPECT_DOUBLE_EQ(saved->interestRate, 0.0525);
  EXPECT_EQ(saved->currentBalance, 4200);
  // No principal typed: the balance; no payment: 0.
  EXPECT_EQ(saved->originalPrincipal, 4200);
  EXPECT_EQ(saved->monthlyPayment, 0);
  // `value` takes the current balance too, though no field was typed for it.
  EXPECT_EQ(saved->value, 4200);
  EXPECT_EQ(saved->debtType, engine::DebtType::other);
  EXPECT_TRUE(saved->isFixedRate);
  EXPECT_EQ(saved->originationDate, DateTime::local(2025, 3, 7, 9, 30));
}

TEST(DebtFormTest, AStoredDebtOpensWithItsRateInPercent) {
  const auto stored =
      std::make_shared<const engine::Debt>(engine::DebtParams{.id = "d",
                                                              .name = "Loan",
                                                              .debtType = engine::DebtType::autoLoan,
                                                              .originalPrincipal = 20000,
                                                              .currentBalance = 12000.4,
                                                              .interestRate = 0.05,
                                                              .isFixedRate = false,
                                                              .monthlyPayment = 389.99,
                                                              .originationDate = DateTime::utc(2019, 4, 2)});
  // No save callback is needed, as this test only looks at how the stored debt opens.
  Shown<DebtForm> shown(new DebtForm(stored, nullptr, nullptr));
  // The fraction 0.05 opens as a percentage with two decimals, while the amounts below are rounded
  // to whole numbers: 12000.4 to 12,000 and 389.99 to 390.
  EXPECT_EQ(shown.edit("debt-rate")->text(), "5.00");
  EXPECT_EQ(shown.edit("debt-balance")->text(), "12,000");
  EXPECT_EQ(shown.edit("debt-payment")->text(), "390");
  EXPECT_FALSE(shown.form->findChild<QCheckBox*>("debt-fixed-rate")->isChecked());
  // The rounded texts differ from the stored amounts, yet the form counts as unchanged until the
  // user edits it.
  EXPECT_FALSE(shown.canSave());
}

}  // namespace
}  // namespace kestrova::ui
