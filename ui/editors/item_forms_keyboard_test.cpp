/*
 * Builds an income, expense, auto-investment and asset form, shows each one and asks a shared
 * helper for the controls that lack a key or a name. The first three forms share one plan context,
 * while the asset form takes a current date instead. Saving and cancelling are empty callbacks,
 * because the check never gets as far as either.
 */
#include <gtest/gtest.h>

#include "ui/controls/accessibility_test_support.h"
#include "ui/editors/asset_form.h"
#include "ui/editors/auto_investment_form.h"
#include "ui/editors/expense_form.h"
#include "ui/editors/form_test_support.h"
#include "ui/editors/income_form.h"

namespace kestrova::ui {
namespace {

// Every control of every form, in its fullest state (two members, a financed asset, an income
// share), can be found by its key and is named for assistive technology.
TEST(ItemFormsKeyboardTest, EveryControlHasAKeyAndAName) {
  const auto household = testing::householdOf(2);
  const PlanItemFormContext context{testing::planFrom2025(), household};
  const PlanOwnerOptions owners = PlanOwnerOptions::fromUserContext(household.get());
  // Held as plain widgets so that one loop can check different form classes. The forms have no
  // parent, so this vector is what deletes them.
  std::vector<std::unique_ptr<QWidget>> forms;
  forms.push_back(std::make_unique<IncomeForm>(
      IncomeForm::Input{.ownerOptions = owners, .context = context, .onSave = [](auto) {}, .onCancel = [] {}}));
  forms.push_back(std::make_unique<ExpenseForm>(
      ExpenseForm::Input{.ownerOptions = owners, .context = context, .onSave = [](auto) {}, .onCancel = [] {}}));
  forms.push_back(std::make_unique<AutoInvestmentForm>(AutoInvestmentForm::Input{
      .initial = std::make_shared<const engine::IncomePercentageAutoInvestment>(
          engine::AutoInvestmentParams{.id = "r", .sourceCashEntityId = "c_cash", .targetInvestmentAccountId = "i"},
          engine::IncomePercentageAutoInvestment::Params{.incomePercentage = 0.1}),
      .cashAccounts = {{"c", QStringLiteral("Checking")}},
      .investmentAccounts = {{"i", QStringLiteral("Brokerage")}},
      .context = context,
      .onSave = [](auto) {},
      .onCancel = [] {}}));
  // The loan terms make this a financed asset; without them the form would not be in the state the
  // test is about.
  forms.push_back(std::make_unique<AssetForm>(AssetForm::Input{
      .initial = std::make_shared<const engine::Asset>(engine::AssetParams{
          .id = "a",
          .purchaseDate = engine::DateTime::utc(2020, 1, 1),
          .loan = engine::AssetLoanTerms{.principal = 1000, .startDate = engine::DateTime::utc(2020, 1, 1)}}),
      .now = engine::DateTime::utc(2026, 1, 1),
      .onSave = [](auto) {},
      .onCancel = [] {}}));
  for (const auto& form : forms) {
    SCOPED_TRACE(form->objectName().toStdString());
    // Qt counts a child as visible only once its top-level window is shown, so the form is checked
    // as a user would meet it.
    form->show();
    const QStringList faults = testing::controlsWithoutNameOrKey(form.get());
    // A failed expectation does not stop the loop, so one run reports the faults of all four
    // forms, one fault per line.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace
}  // namespace kestrova::ui
