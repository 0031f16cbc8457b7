/*
 * Exercises the income form from the outside: a test opens it on a stored income or on none, types
 * and chooses through the support helpers, presses Save and inspects the incomes that reached
 * onSave. The fixture keeps the form, the saved incomes and a count of cancels. The cases cover
 * when Save is enabled, how amounts and rates survive the trip through text, what an edit leaves
 * alone, and what stops a save.
 */
#include "ui/editors/income_form.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "engine/base/errors.h"
#include "ui/editors/flow_amount_fields.h"
#include "ui/editors/form_test_support.h"

namespace kestrova::ui {
namespace {

using engine::Frequency;
using engine::IncomeType;
using testing::buttonOf;
using testing::choose;
using testing::chosen;
using testing::fieldOf;
using testing::moneyText;
using testing::retype;

engine::IncomePtr storedIncome(engine::IncomeParams params) {
  return std::make_shared<const engine::Income>(std::move(params));
}

class IncomeFormTest : public ::testing::Test {
 protected:
  // Replaces the form of an earlier call, so references and widget pointers from that call become
  // invalid. saved_ is not emptied; a test that opens several forms has to clear it itself.
  IncomeForm& open(engine::IncomePtr initial, engine::FinancialPlanPtr plan = nullptr, int members = 1) {
    const auto household = testing::householdOf(members);
    // Without a plan of its own, the test gets one that holds just the edited income. This must
    // happen before `initial` is moved into the form's input.
    if (!plan) plan = testing::planFrom2025(initial ? std::vector{initial} : std::vector<engine::IncomePtr>{});
    form_ = std::make_unique<IncomeForm>(
        IncomeForm::Input{.initial = std::move(initial),
                          .ownerOptions = PlanOwnerOptions::fromUserContext(household.get()),
                          .context = {plan, household},
                          .onSave = [this](engine::IncomePtr income) { saved_.push_back(std::move(income)); },
                          .onCancel = [this] { ++cancels_; }});
    // isVisible() is false for every child of a window that is not shown, so the visibility checks
    // below depend on this.
    form_->show();
    return *form_;
  }
  QPushButton* save() { return buttonOf(*form_, QStringLiteral("income-form-save")); }
  // A click on a disabled button does nothing, so this can also prove that a save is refused.
  void pressSave() { QTest::mouseClick(save(), Qt::LeftButton); }

  std::unique_ptr<IncomeForm> form_;
  std::vector<engine::IncomePtr> saved_;
  int cancels_ = 0;
};

TEST_F(IncomeFormTest, ANewIncomeOpensWithItsDefaultsAndNothingToSave) {
  // With two members, the owner check below shows that the primary user is picked.
  IncomeForm& form = open(nullptr, nullptr, 2);
  EXPECT_EQ(chosen<IncomeType>(form, "income-type-field"), IncomeType::salary);
  EXPECT_EQ(chosen<Frequency>(form, "income-frequency-field"), Frequency::biWeekly);
  EXPECT_EQ(chosen<FlowGrowthMode>(form, "income-growth-mode-field"), FlowGrowthMode::none);
  EXPECT_EQ(chosen<OwnerSelection>(form, "plan-owner-dropdown"), OwnerSelection::of("sam"));
  EXPECT_EQ(moneyText(form, "income-amount-field"), QString());
  // findChild also finds hidden widgets: the drop-down exists for a salary too, but its block is
  // not shown.
  EXPECT_FALSE(form.findChild<QWidget*>(QStringLiteral("income-niit-treatment-field"))->isVisible());
  EXPECT_FALSE(save()->isEnabled());
  QTest::mouseClick(buttonOf(form, QStringLiteral("income-form-cancel")), Qt::LeftButton);
  EXPECT_EQ(cancels_, 1);
  EXPECT_TRUE(saved_.empty());
}

// Dirty means "differs from what was loaded": typing a text back, or a choice back, is clean again,
// and spaces around a name change nothing.
TEST_F(IncomeFormTest, RestoringWhatWasLoadedDisablesSaveAgain) {
  IncomeForm& form = open(storedIncome(
      {.flow = {.id = "i1", .name = "Paycheck", .annualAmount = 52000, .frequency = Frequency::biWeekly}}));
  EXPECT_FALSE(save()->isEnabled());
  retype(form, "income-name-field", QStringLiteral("Paycheque"));
  EXPECT_TRUE(save()->isEnabled());
  retype(form, "income-name-field", QStringLiteral("Paycheck"));
  EXPECT_FALSE(save()->isEnabled());
  retype(form, "income-name-field", QStringLiteral("  Paycheck "));
  EXPECT_FALSE(save()->isEnabled());
  // Both types take false as the default answer to how the income is held, so going back to salary
  // restores the whole snapshot, not just the type.
  choose(form, "income-type-field", IncomeType::pension);
  EXPECT_TRUE(save()->isEnabled());
  choose(form, "income-type-field", IncomeType::salary);
  EXPECT_FALSE(save()->isEnabled());
  // Another frequency and back, the amount untouched: the text is the loaded one again.
  choose(form, "income-frequency-field", Frequency::monthly);
  // 52,000 / 12 = 4,333.33…, cut to two decimals for display.
  EXPECT_EQ(moneyText(form, "income-amount-field"), QStringLiteral("4333.33"));
  choose(form, "income-frequency-field", Frequency::biWeekly);
  // Worked out from the kept 52,000 (52,000 / 26), not from the shown text: 4,333.33 × 12 / 26
  // would miss 2,000 by a fraction of a cent.
  EXPECT_EQ(moneyText(form, "income-amount-field"), QStringLiteral("2000"));
  EXPECT_FALSE(save()->isEnabled());
}

// 1,000 a year paid weekly shows 19.23 a week (1000 / 52 = 19.2307…); saved untouched it must
// stay 1,000, not 19.23 × 52 = 999.96.
TEST_F(IncomeFormTest, AnUntouchedAmountSavesBackItsExactYearlyAmount) {
  IncomeForm& form = open(storedIncome(
      {.flow = {
           .id = "i1", .name = "Tutoring", .value = 19.23, .annualAmount = 1000, .frequency = Frequency::weekly}}));
  // Save is disabled until something differs, so the name is changed to allow it while the amount
  // stays untouched.
  retype(form, "income-name-field", QStringLiteral("Tutoring gigs"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_[0]->annualAmount, 1000.0);
  EXPECT_EQ(saved_[0]->value, 19.23);
  EXPECT_EQ(saved_[0]->id, "i1");
}

// The worked example: 2,000 bi-weekly is 52,000 a year; shown monthly it is 4,333.33 and still
// 52,000 until the amount is typed anew (4,000 × 12 = 48,000).
TEST_F(IncomeFormTest, AChangeOfFrequencyKeepsTheYearlyAmountUntilTheAmountIsTyped) {
  IncomeForm& form = open(nullptr);
  // No name is typed in this test: an empty name does not hold back the save.
  retype(form, "income-amount-field", QStringLiteral("2000"));
  choose(form, "income-frequency-field", Frequency::monthly);
  EXPECT_EQ(moneyText(form, "income-amount-field"), QStringLiteral("4333.33"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  // Multiplying the shown text would give 4,333.33 × 12 = 51,999.96; the kept yearly amount gives
  // the exact figure.
  EXPECT_EQ(saved_[0]->annualAmount, 52000.0);
  EXPECT_EQ(saved_[0]->value, 4333.33);
  // The form stays usable after a save, so the same one can be edited and saved again.
  retype(form, "income-amount-field", QStringLiteral("4000"));
  pressSave();
  ASSERT_EQ(saved_.size(), 2u);
  EXPECT_EQ(saved_[1]->annualAmount, 48000.0);
}

// A stored rate shows with one decimal, and an untouched field saves the rate of the shown text.
TEST_F(IncomeFormTest, StoredRatesReopenWithOneDecimalAndSaveWhatTheyShow) {
  struct Case {
    double stored;
    QString shown;
    double saved;
  };
  // The first rate passes through the text unchanged. The second is 3.49 %, shows as "3.5" and is
  // saved as 0.035, although only the name was edited.
  for (const Case& c : {Case{0.034, QStringLiteral("3.4"), 0.034}, Case{0.0349, QStringLiteral("3.5"), 0.035}}) {
    SCOPED_TRACE(c.shown.toStdString());
    // Each round opens a new form but shares saved_, and the size check below expects one entry.
    saved_.clear();
    IncomeForm& form = open(storedIncome({.flow = {.id = "i1",
                                                   .name = "Pension",
                                                   .annualAmount = 24000,
                                                   .frequency = Frequency::monthly,
                                                   .annualGrowthRate = c.stored},
                                          .withholdingRate = c.stored}));
    EXPECT_EQ(fieldOf(form, "income-fixed-growth-rate-field")->text(), c.shown);
    EXPECT_EQ(fieldOf(form, "income-withholding-field")->text(), c.shown);
    retype(form, "income-name-field", QStringLiteral("Pension plan"));
    pressSave();
    ASSERT_EQ(saved_.size(), 1u);
    // Compared with a small tolerance, because the rate has been multiplied and divided by 100 on
    // the way.
    EXPECT_DOUBLE_EQ(*saved_[0]->annualGrowthRate, c.saved);
    EXPECT_DOUBLE_EQ(*saved_[0]->withholdingRate, c.saved);
  }
}

TEST_F(IncomeFormTest, AFixedRateThatIsNoNumberKeepsSaveDisabled) {
  IncomeForm& form = open(nullptr);
  retype(form, "income-name-field", QStringLiteral("Bonus"));
  choose(form, "income-growth-mode-field", FlowGrowthMode::fixedAnnualRate);
  // The typed name alone would enable Save; the still empty rate field is what keeps it disabled.
  EXPECT_FALSE(save()->isEnabled());
  retype(form, "income-fixed-growth-rate-field", QStringLiteral("2.5"));
  EXPECT_TRUE(save()->isEnabled());
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_DOUBLE_EQ(*saved_[0]->annualGrowthRate, 0.025);
  // The growth modes exclude each other: saving a fixed rate leaves the inflation flag off.
  EXPECT_FALSE(saved_[0]->isInflationAdjusted);
}

// An income that follows inflation and also has a rate opens as following inflation, and saving
// drops the rate.
TEST_F(IncomeFormTest, InflationWinsOverAStoredRate) {
  IncomeForm& form = open(storedIncome({.flow = {.id = "i1",
                                                 .name = "Annuity",
                                                 .annualAmount = 12000,
                                                 .annualGrowthRate = 0.02,
                                                 .isInflationAdjusted = true}}));
  // Inflation is selected although a rate of 0.02 is stored as well.
  EXPECT_EQ(chosen<FlowGrowthMode>(form, "income-growth-mode-field"), FlowGrowthMode::planInflation);
  retype(form, "income-name-field", QStringLiteral("Annuity A"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_TRUE(saved_[0]->isInflationAdjusted);
  EXPECT_FALSE(saved_[0]->annualGrowthRate.has_value());
}

// Saves three times from one form: a rental left at its default, the same rental marked as a
// business, and then a business at its default. Only the second answer differs from the default of
// its type, so only that one is stored.
TEST_F(IncomeFormTest, HowARentalOrBusinessIsHeldIsStoredOnlyWhenItDiffersFromTheTypesDefault) {
  IncomeForm& form = open(nullptr);
  choose(form, "income-type-field", IncomeType::rentalIncome);
  auto* held = form.findChild<ChoiceDropdown<bool>*>(QStringLiteral("income-niit-treatment-field"));
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->isVisible());
  EXPECT_EQ(held->currentText(), QStringLiteral("Investment property"));
  // The help label has no object name, so the test gathers the texts of all visible labels and
  // looks for the sentence among them.
  const QStringList texts = [&form] {
    QStringList all;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
      if (label->isVisible()) all << label->text();
    }
    return all;
  }();
  EXPECT_TRUE(texts.contains(QStringLiteral("Counts toward the 3.8% net investment income tax.")));
  pressSave();
  choose(form, "income-niit-treatment-field", false);
  pressSave();
  choose(form, "income-type-field", IncomeType::businessIncome);
  // The pointer from before the change of type still holds, because refresh() swaps the entries
  // and keeps the drop-down.
  EXPECT_EQ(held->currentText(), QStringLiteral("A business I actively run"));
  pressSave();
  ASSERT_EQ(saved_.size(), 3u);
  EXPECT_EQ(saved_[0]->isNetInvestmentIncome, std::nullopt);
  EXPECT_EQ(saved_[1]->isNetInvestmentIncome, std::optional(false));
  EXPECT_EQ(saved_[2]->isNetInvestmentIncome, std::nullopt);
}

// The form shows neither the inflation base date nor anything derived: an edit must not lose them.
TEST_F(IncomeFormTest, AnEditKeepsWhatTheFormDoesNotShow) {
  const engine::DateTime base = engine::DateTime::utc(2020, 6, 1);
  IncomeForm& form = open(storedIncome({.flow = {.id = "i1",
                                                 .name = "Consulting",
                                                 .annualAmount = 30000,
                                                 .frequency = Frequency::monthly,
                                                 .ownerId = "sam",
                                                 .inflationBaseDate = base},
                                        .type = IncomeType::businessIncome,
                                        .sourceName = "Acme"}));
  // Typing a new amount changes the yearly amount to 3,000 × 12 = 36,000, while the fields checked
  // below must come through as stored.
  retype(form, "income-amount-field", QStringLiteral("3000"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_[0]->inflationBaseDate, std::optional(base));
  EXPECT_EQ(saved_[0]->sourceName, std::optional<std::string>("Acme"));
  EXPECT_EQ(saved_[0]->ownerId, std::optional<std::string>("sam"));
  EXPECT_EQ(saved_[0]->annualAmount, 36000.0);
}

// Another row's link to a member who left the household blocks the save with the fixed message;
// the next change of a date takes the message away.
TEST_F(IncomeFormTest, ARetirementLinkThatDoesNotResolveBlocksTheSave) {
  // The household has only Sam, so the link to "gone" has no member to resolve against.
  const auto orphan = storedIncome({.flow = {.id = "orphan",
                                             .name = "Old job",
                                             .annualAmount = 1000,
                                             .endAnchor = engine::RetirementAnchor{.userId = "gone"}}});
  // The form edits a new income; the broken link sits in another income of the plan passed in
  // here.
  IncomeForm& form = open(nullptr, testing::planFrom2025({orphan}));
  retype(form, "income-name-field", QStringLiteral("New job"));
  pressSave();
  // Save was enabled and the click went through, but submit() got no resolved income and did not
  // call onSave.
  EXPECT_TRUE(saved_.empty());
  auto* error = form.findChild<QLabel*>(QStringLiteral("income-form-error"));
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text().toStdString(),
            "Check retirement dates in Plan Settings and ensure linked dates fall within the plan period, with the "
            "start before the end.");
  auto* link = form.findChild<QPushButton*>(QStringLiteral("Start date-mode-atRetirement"));
  ASSERT_NE(link, nullptr);
  // Any change of a date would do; switching the start to the retirement link is one that a single
  // click makes.
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_FALSE(error->isVisible());
}

// A link to the owner's retirement resolves on save: Sam, born March 1970, retires at 65 in
// March 2035 by default.
TEST_F(IncomeFormTest, ALinkedEndSavesAsTheDateItResolvesTo) {
  const auto initial = storedIncome({.flow = {.id = "i1",
                                              .name = "Salary",
                                              .annualAmount = 90000,
                                              .ownerId = "sam",
                                              .endAnchor = engine::RetirementAnchor{.userId = "sam"}}});
  // The income is kept in `initial` so that its link can be compared after the save.
  open(initial);
  retype(*form_, "income-name-field", QStringLiteral("Salary A"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  EXPECT_EQ(saved_[0]->endDate, std::optional(engine::DateTime::utc(2035, 3, 1)));
  // The link is saved next to the resolved date, not replaced by it.
  EXPECT_EQ(saved_[0]->endAnchor, initial->endAnchor);
}

// A value the plan cannot hold is refused where it is typed, with what to change, and never
// saved as something else: withholding above 100 % would create money, an amount too large
// for the plan would be stored as $0.
TEST_F(IncomeFormTest, AValueThePlanCannotHoldIsRefusedWithWhatToChange) {
  const QString withholding = QStringLiteral("Enter a tax withholding from 0% to 100%.");
  const QString money = QStringLiteral("Enter an amount of at most $1,000,000,000,000.");
  const QString rate = QStringLiteral("Enter a rate above -100% and at most 100%.");
  // An empty `problem` marks a value that must be accepted, so both sides of each limit are
  // covered: 100 % withholding passes and 100.01 % does not. For bi-weekly amounts the limit
  // applies to the year: 38 billion × 26 = 988 billion passes. `fixedGrowth` is set for the cases
  // that type into the rate field.
  const struct {
    const char* field;
    QString typed;
    bool fixedGrowth;
    QString problem;
  } cases[] = {
      {"income-withholding-field", QStringLiteral("150"), false, withholding},
      {"income-withholding-field", QStringLiteral("100.01"), false, withholding},
      {"income-withholding-field", QString(300, QLatin1Char('9')), false, withholding},
      {"income-withholding-field", QStringLiteral("100"), false, {}},
      {"income-amount-field", QString(400, QLatin1Char('9')), false, money},
      // $40 billion every other week is $1.04 trillion a year.
      {"income-amount-field", QStringLiteral("40000000000"), false, money},
      {"income-amount-field", QStringLiteral("38000000000"), false, {}},
      {"income-fixed-growth-rate-field", QStringLiteral("500"), true, rate},
      {"income-fixed-growth-rate-field", QStringLiteral("100"), true, {}},
  };
  for (const auto& c : cases) {
    // Some texts are hundreds of digits long; the first 20 are enough to tell the cases apart.
    SCOPED_TRACE(c.typed.left(20).toStdString());
    IncomeForm& form = open(storedIncome(
        {.flow = {.id = "i1", .name = "Paycheck", .annualAmount = 52000, .frequency = Frequency::biWeekly}}));
    if (c.fixedGrowth) choose(form, "income-growth-mode-field", FlowGrowthMode::fixedAnnualRate);
    retype(form, c.field, c.typed);
    // Looked up anew in each round, since every open() builds another form.
    const auto* shown = form.findChild<QLabel*>(QStringLiteral("income-form-input-problem"));
    ASSERT_NE(shown, nullptr);
    // A hidden label counts as no problem, whatever text it may still hold.
    EXPECT_EQ(shown->isVisible() ? shown->text() : QString(), c.problem);
    EXPECT_EQ(save()->isEnabled(), c.problem.isEmpty());
    pressSave();
    // Also clicks Save in the refused cases, to show that nothing reaches onSave.
    EXPECT_EQ(saved_.size(), c.problem.isEmpty() ? 1u : 0u);
    saved_.clear();
  }
}

TEST_F(IncomeFormTest, WithholdingOfAllOfAPaymentIsSavedAsItIsTyped) {
  IncomeForm& form = open(storedIncome(
      {.flow = {.id = "i1", .name = "Paycheck", .annualAmount = 52000, .frequency = Frequency::biWeekly}}));
  retype(form, "income-withholding-field", QStringLiteral("100"));
  pressSave();
  ASSERT_EQ(saved_.size(), 1u);
  // The upper limit itself is allowed: "100" is read as 100 / 100, which is exactly 1.0, so a
  // plain comparison will do.
  EXPECT_EQ(saved_.front()->withholdingRate, 1.0);
}

}  // namespace
}  // namespace kestrova::ui
