/*
 * Drives the expense form through its named fields and its save button, and checks the expenses it
 * passes to onSave. The fixture collects those in a list, so a test sees both how often the form
 * saved and what it saved. One test follows a new expense from its defaults to a save, the other
 * an edit of an existing one.
 */
#include "ui/editors/expense_form.h"

#include <gtest/gtest.h>

#include "ui/editors/flow_amount_fields.h"
#include "ui/editors/form_test_support.h"

namespace kestrova::ui {
namespace {

using engine::ExpenseType;
using engine::Frequency;
using testing::buttonOf;
using testing::choose;
using testing::chosen;
using testing::moneyText;
using testing::retype;

// Keeps the form open for the length of a test. Opening another replaces it, which ends any
// reference to the earlier form.
class ExpenseFormTest : public ::testing::Test {
 protected:
  // An edited expense is also put into the plan the form gets as context, while a new one comes
  // with an empty expense list.
  ExpenseForm& open(engine::ExpensePtr initial) {
    const auto household = testing::householdOf(2);
    form_ = std::make_unique<ExpenseForm>(ExpenseForm::Input{
        .initial = initial,
        .ownerOptions = PlanOwnerOptions::fromUserContext(household.get()),
        .context = {testing::planFrom2025({}, initial ? std::vector{initial} : std::vector<engine::ExpensePtr>{}),
                    household},
        .onSave = [this](engine::ExpensePtr expense) { saved_.push_back(std::move(expense)); },
        .onCancel = [] {}});
    form_->show();
    return *form_;
  }
  QPushButton* save() { return buttonOf(*form_, QStringLiteral("expense-form-save")); }

  std::unique_ptr<ExpenseForm> form_;
  std::vector<engine::ExpensePtr> saved_;
};

TEST_F(ExpenseFormTest, ANewExpenseIsAMonthlyLivingExpenseOfTheDefaultOwner) {
  ExpenseForm& form = open(nullptr);
  EXPECT_EQ(chosen<ExpenseType>(form, "expense-type-field"), ExpenseType::livingExpense);
  EXPECT_EQ(chosen<Frequency>(form, "expense-frequency-field"), Frequency::monthly);
  EXPECT_EQ(chosen<FlowGrowthMode>(form, "expense-growth-mode-field"), FlowGrowthMode::none);
  EXPECT_EQ(chosen<OwnerSelection>(form, "plan-owner-dropdown"), OwnerSelection::of("sam"));
  // The defaults alone are not enough to save: no name, amount or other field has been filled in
  // yet.
  EXPECT_FALSE(save()->isEnabled());
  // 1,500 a month is 18,000 a year: annually the field shows 18,000 and no help line.
  retype(form, "expense-amount-field", QStringLiteral("1500"));
  choose(form, "expense-frequency-field", Frequency::annual);
  EXPECT_EQ(moneyText(form, "expense-amount-field"), QStringLiteral("18000"));
  choose(form, "plan-owner-dropdown", OwnerSelection::joint());
  QTest::mouseClick(save(), Qt::LeftButton);
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_[0]->annualAmount, 18000.0);
  // Joint ownership is stored as no owner at all, not as an id of its own.
  EXPECT_EQ(saved_[0]->ownerId, std::nullopt);
  EXPECT_EQ(saved_[0]->type, ExpenseType::livingExpense);
}

// Payment day, vendor, reimbursable flag, inflation base date and notes are not on the form;
// an edit of what is must keep them all.
TEST_F(ExpenseFormTest, AnEditKeepsWhatTheFormDoesNotShow) {
  const engine::DateTime base = engine::DateTime::utc(2021, 1, 1);
  ExpenseForm& form =
      open(std::make_shared<const engine::Expense>(engine::ExpenseParams{.flow = {.id = "e1",
                                                                                  .name = "Rent",
                                                                                  .annualAmount = 24000,
                                                                                  .frequency = Frequency::monthly,
                                                                                  .inflationBaseDate = base},
                                                                         .type = ExpenseType::rent,
                                                                         .paymentDay = 3,
                                                                         .vendorName = "Landlord LLC",
                                                                         .isReimbursable = true,
                                                                         .notes = "Lease renews in May"}));
  // Save follows the difference from the opened expense, not whether a field was touched. Going
  // from rent to living expense enables it, and going back to rent disables it again.
  choose(form, "expense-type-field", ExpenseType::livingExpense);
  EXPECT_TRUE(save()->isEnabled());
  choose(form, "expense-type-field", ExpenseType::rent);
  EXPECT_FALSE(save()->isEnabled());
  // The field takes a monthly amount: 2,100 times 12 gives the 25,200 a year expected below, up
  // from 24,000.
  retype(form, "expense-amount-field", QStringLiteral("2100"));
  QTest::mouseClick(save(), Qt::LeftButton);
  ASSERT_EQ(saved_.size(), 1u);
  const engine::Expense& rent = *saved_[0];
  EXPECT_EQ(rent.id, "e1");
  EXPECT_EQ(rent.annualAmount, 25200.0);
  EXPECT_EQ(rent.paymentDay, std::optional<int64_t>(3));
  EXPECT_EQ(rent.vendorName, std::optional<std::string>("Landlord LLC"));
  EXPECT_TRUE(rent.isReimbursable);
  EXPECT_EQ(rent.inflationBaseDate, std::optional(base));
  EXPECT_EQ(rent.notes, std::optional<std::string>("Lease renews in May"));
}

}  // namespace
}  // namespace kestrova::ui
