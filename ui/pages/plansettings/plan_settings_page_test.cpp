/*
 * Drives a whole settings page against a live provider container, mostly through typing, clicks
 * and choices, and checks both the plan's draft and what the widgets show. The fixture stores a
 * plan, a household and today's finances before it builds the page, so the page starts from a
 * settled draft. An edit goes from a control into the draft and comes back to the page on a later
 * turn, which is why the tests run the queued turns between acting and checking. Changes from
 * elsewhere are imitated by updating the draft's notifier or by a discard. One test uses the
 * assumptions card alone, to decide for itself which plan comes back and when.
 */
#include "ui/pages/plansettings/plan_settings_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/financials/household_settings_save.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plans_provider.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/runner/loop/runner_test_support.h"
#include "ui/controls/accessibility_test_support.h"
#include "ui/controls/app_card.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/snack_bar.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/editors/cash_policy_editor.h"
#include "ui/editors/entry_table.h"
#include "ui/editors/form_test_support.h"
#include "ui/editors/irmaa_history_card.h"
#include "ui/editors/plan_item_editor_dialog.h"
#include "ui/editors/plan_milestones_card.h"
#include "ui/editors/roth_conversion_card.h"
#include "ui/editors/social_security_card.h"
#include "ui/editors/withdrawal_policy_card.h"
#include "ui/pages/plansettings/assumptions_card.h"
#include "ui/pages/plansettings/plan_assumption_rates.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;
using engine::DateTime;

// Each of the six rates differs from the one a reset restores (inflation 2.5% against 3%, stock
// growth 8% against 6.5%), so a field that the reset missed would show. Rates are fractions here
// and percentages in the fields: 0.045 reads as 4.5.
engine::FinancialPlan storedPlan() {
  engine::FinancialPlan plan =
      engine::FinancialPlan::empty("plan-1", "Plan", DateTime::utc(2026, 1, 1), DateTime::utc(2060, 12, 31));
  plan.assumptionGenerators = {std::make_shared<engine::ConstantInflationGenerator>(0.025, plan.startDate),
                               std::make_shared<engine::ConstantCapitalGrowthRateGenerator>(0.08),
                               std::make_shared<engine::ConstantDividendYieldGenerator>(0.01),
                               std::make_shared<engine::ConstantCashInterestRateGenerator>(0.045),
                               std::make_shared<engine::ConstantBondYieldGenerator>(0.04),
                               std::make_shared<engine::ConstantBondInterestYieldGenerator>(0.02)};
  // The single row that the IRMAA test finds as `irmaa-magi-0`. Its 100000 is the amount that a
  // discard has to bring back.
  plan.irmaaMagiHistory = {{.year = 2024, .magi = 100000, .filingStatus = engine::TaxFilingStatus::single}};
  return plan;
}

// Holds the page in a window of its own. `window_` is declared after `screens_` and so is
// destroyed first, taking the page, its child, with it while the subscriptions are still held.
class PlanSettingsPageTest : public app::testing::StateTest {
 protected:
  // The order matters: the plan is written to storage before the reload that reads it, and the
  // review has settled before the page is constructed.
  void SetUp() override {
    storePlan(storedPlan());
    // The callback does nothing; the subscription is kept so that the provider stays listened to
    // for the whole test, as it would be under an open screen.
    screens_.push_back(container->listen(app::plansProvider, [](auto&&, auto&&) {}));
    run(container->notifier(app::plansProvider)->reloadFromStorage());
    // A household of one user, whom the milestone and Social Security tests address as `sam` at
    // the end of the controls' keys.
    run(app::saveHouseholdSettings(*container, {.userContext = testing::householdOf(1)}, {}));
    run(container->notifier(app::currentFinancialStateProvider)
            ->saveCurrentFinancialState(
                engine::testing::stateOf(engine::testing::investedHousehold, DateTime::utc(2026, 1, 1))));
    screens_.push_back(container->listen(app::planReviewProvider("plan-1"), [](auto&&, auto&&) {}));
    settled(app::planReviewProvider("plan-1"));
    window_.resize(1100, 800);
    snacks_ = new SnackBarHost(&window_);
    // The window has no layout, so the page gets its size by hand in the next line.
    page_ = new PlanSettingsPage(*container, "plan-1", &window_);
    page_->resize(1100, 800);
    window_.show();
    // Fields get and lose the keyboard focus only in an active window, and several of them apply
    // their text on losing it.
    QApplication::setActiveWindow(&window_);
    runQueuedTurns();
  }

  // Read anew on each call, because an edit puts a new plan object into the draft instead of
  // changing the old one. A pointer kept from an earlier call therefore still shows the plan as it
  // was then.
  engine::FinancialPlanPtr draft() { return container->read(app::draftPlanProvider("plan-1")); }
  QLineEdit* field(const char* key) { return testing::fieldOf(*page_, key); }
  // Takes the full text, since the label itself may show it shortened to its width. A section
  // without such a label gives a null string, which fails the comparison instead of crashing. The
  // tests read it only while the section is folded.
  QString summaryOf(CollapsibleSection* section) {
    auto* label = dynamic_cast<ElidedLabel*>(section->findChild<QLabel*>(QStringLiteral("app-card-summary")));
    return label ? label->fullText() : QString();
  }
  // Clearing the focus makes the field apply its text; the queued turns then let the changed draft
  // reach the page.
  void leave(QLineEdit* edit) {
    edit->clearFocus();
    runQueuedTurns();
  }

  std::vector<app::reactive::Subscription> screens_;
  QWidget window_;
  SnackBarHost* snacks_;
  PlanSettingsPage* page_;
};

TEST_F(PlanSettingsPageTest, ResetAssumptionsRestoresTheProductsRates) {
  // The summary names three of the six rates; the other three can be checked only in the draft and
  // in the fields.
  EXPECT_EQ(summaryOf(page_->assumptions()->section()), QStringLiteral("Inflation 2.5% · stocks 8% · cash 4.5%"));
  page_->assumptions()->section()->toggle();
  EXPECT_EQ(field("assumptions-growth-field")->text(), QStringLiteral("8"));
  QTest::mouseClick(testing::buttonOf(*page_, QStringLiteral("assumptions-reset")), Qt::LeftButton);
  runQueuedTurns();

  // The draft is compared first and the fields after it, so a failure tells whether the reset
  // missed the plan or only the display.
  EXPECT_EQ(assumptionRateTextsOf(*draft()), (AssumptionRateTexts{.inflation = QStringLiteral("3"),
                                                                  .growth = QStringLiteral("6.5"),
                                                                  .dividendYield = QStringLiteral("3.5"),
                                                                  .cashRate = QStringLiteral("3"),
                                                                  .bondYield = QStringLiteral("5"),
                                                                  .bondInterestYield = QStringLiteral("3.5")}));
  const std::pair<const char*, const char*> shown[] = {
      {"assumptions-inflation-field", "3"},        {"assumptions-growth-field", "6.5"},
      {"assumptions-dividend-yield-field", "3.5"}, {"assumptions-cash-rate-field", "3"},
      {"assumptions-bond-yield-field", "5"},       {"assumptions-bond-interest-yield-field", "3.5"}};
  // The loop shares one line for six fields, so the key is added to the message to tell which one
  // differs.
  for (const auto& [key, text] : shown) EXPECT_EQ(field(key)->text().toStdString(), text) << key;
  // Folds the section again, as its summary is read next.
  page_->assumptions()->section()->toggle();
  EXPECT_EQ(summaryOf(page_->assumptions()->section()), QStringLiteral("Inflation 3% · stocks 6.5% · cash 3%"));
}

// Leaving one field applies all six: the emptied one as its default, the typed one as typed.
TEST_F(PlanSettingsPageTest, AnEmptiedFieldStoresItsDefaultWhenLeft) {
  page_->assumptions()->section()->toggle();
  // The growth is typed but not confirmed with Enter, so it has to reach the draft together with
  // the inflation field's change.
  testing::retype(*page_, "assumptions-growth-field", QStringLiteral("7.25"));
  testing::retype(*page_, "assumptions-inflation-field", QString());
  leave(field("assumptions-inflation-field"));

  // Three sources meet in the stored plan: the emptied inflation takes the default 3, not the
  // plan's earlier 2.5; the growth is the typed 7.25; the untouched cash rate is still the plan's
  // 0.045, shown as 4.5.
  const AssumptionRateTexts stored = assumptionRateTextsOf(*draft());
  EXPECT_EQ(stored.inflation, QStringLiteral("3"));
  EXPECT_EQ(stored.growth, QStringLiteral("7.25"));
  EXPECT_EQ(stored.cashRate, QStringLiteral("4.5"));
  EXPECT_EQ(field("assumptions-inflation-field")->text(), QStringLiteral("3"));
}

// The inflation's plan comes back after the growth's went out: the growth field keeps its rate,
// and a plan from elsewhere changes only the rates it changed.
TEST(AssumptionsCardTest, AnOlderPlanOfItsOwnLeavesTheFieldsAndAnotherShowsOnlyWhatItChanged) {
  // Stands in for the draft: the card hands its plans here and none comes back until the test
  // passes one to `setPlan`. Declared before the card because the card's callback refers to it
  // until the card is destroyed.
  std::vector<engine::FinancialPlanPtr> emitted;
  AssumptionsCard card([&emitted](const engine::FinancialPlanPtr& plan) { emitted.push_back(plan); });
  const auto stored = std::make_shared<const engine::FinancialPlan>(storedPlan());
  card.setPlan(stored);
  card.section()->toggle();
  card.show();
  runQueuedTurns();
  testing::retype(card, "assumptions-inflation-field", QStringLiteral("2.5"));
  QTest::keyClick(testing::fieldOf(card, "assumptions-inflation-field"), Qt::Key_Return);
  testing::retype(card, "assumptions-growth-field", QStringLiteral("9"));
  QTest::keyClick(testing::fieldOf(card, "assumptions-growth-field"), Qt::Key_Return);
  // Each field applies on Enter and again when it is left.
  ASSERT_GE(emitted.size(), 2u);

  // The first plan went out before 9 was typed and still carries the older growth of 8. The card
  // has to know it as one of its own and not put 8 back into the field.
  card.setPlan(emitted[0]);
  EXPECT_EQ(testing::fieldOf(card, "assumptions-growth-field")->text(), QStringLiteral("9"));
  EXPECT_EQ(testing::fieldOf(card, "assumptions-inflation-field")->text(), QStringLiteral("2.5"));

  // Another card's change: the cash rate typed here and not yet applied stays.
  testing::retype(card, "assumptions-cash-rate-field", QStringLiteral("5"));
  // Made from the last plan the card sent, so only the name differs and no rate does. The
  // unapplied 5 would be lost if the card refilled its fields for any plan that it had not sent
  // itself.
  card.setPlan(std::make_shared<const engine::FinancialPlan>(emitted.back()->copyWith({.name = "Renamed"})));
  EXPECT_EQ(testing::fieldOf(card, "assumptions-cash-rate-field")->text(), QStringLiteral("5"));
  EXPECT_EQ(testing::fieldOf(card, "assumptions-growth-field")->text(), QStringLiteral("9"));
  // Takes the focus away while the card and its callback still exist, not in the middle of the
  // card's destruction.
  testing::fieldOf(card, "assumptions-cash-rate-field")->clearFocus();
  runQueuedTurns();
}

// Blanks trim to nothing, so a name of blanks and an empty one end alike: the draft keeps its name
// and the field shows it again.
TEST_F(PlanSettingsPageTest, APlanNameIsStoredTrimmedAndANameOfBlanksRestoresThePreviousOne) {
  struct Case {
    const char* typed;
    const char* stored;
    const char* shown;
  };
  // A stored name is not copied back over what the user typed round it.
  const Case cases[] = {{"  Retire early  ", "Retire early", "  Retire early  "},
                        {"   ", "Retire early", "Retire early"},
                        {"", "Retire early", "Retire early"}};
  // The cases share one page and depend on their order: the second and third expect "Retire early"
  // only because the first has stored it.
  for (const Case& c : cases) {
    testing::retype(*page_, "plan-name-field", QString::fromUtf8(c.typed));
    QTest::keyClick(field("plan-name-field"), Qt::Key_Return);
    runQueuedTurns();
    EXPECT_EQ(draft()->name, c.stored) << '"' << c.typed << '"';
    EXPECT_EQ(field("plan-name-field")->text().toStdString(), c.shown) << '"' << c.typed << '"';
  }
}

TEST_F(PlanSettingsPageTest, ANameChangedElsewhereShowsAtOnce) {
  // Goes straight to the draft's notifier, past the name field, so the page meets a name it did
  // not send and has to copy it into the field.
  container->notifier(app::draftPlanProvider("plan-1"))
      ->update(std::make_shared<const engine::FinancialPlan>(draft()->copyWith({.name = "Renamed"})));
  runQueuedTurns();
  EXPECT_EQ(field("plan-name-field")->text(), QStringLiteral("Renamed"));
}

// A new rule goes into the draft and opens the folded section on its row; deleting the last rule
// leaves the table with its header.
TEST_F(PlanSettingsPageTest, ASavedAutoInvestmentOpensItsSectionAndDeletingTheLastLeavesAnEmptyTable) {
  EXPECT_EQ(summaryOf(page_->autoInvestments()), QStringLiteral("No automatic contributions set up"));
  EXPECT_EQ(page_->autoInvestmentTable(), nullptr);
  QTest::mouseClick(testing::buttonOf(*page_, QStringLiteral("add-auto-investment")), Qt::LeftButton);
  // The dialog is modal but does not hold up the click that opens it: `mouseClick` has returned,
  // and the test can fill in the form.
  QDialog* editor = testing::modalDialog(QString::fromUtf8(planItemEditorDialogKey));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Add Auto-Investment"));
  testing::retype(*editor, "auto-investment-name-field", QStringLiteral("Monthly buy"));
  testing::retype(*editor, "auto-investment-amount-field", QStringLiteral("500"));
  QTest::mouseClick(testing::buttonOf(*editor, QStringLiteral("auto-investment-form-save")), Qt::LeftButton);
  // Processes events until no modal dialog is left. On a timeout the wait returns false, which is
  // recorded as a failure while the test goes on.
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
  runQueuedTurns();

  ASSERT_EQ(draft()->autoInvestments.size(), 1u);
  // The test typed only a name and an amount. The form itself supplied the accounts: checking cash
  // as the source and, as column 4 of the new row shows below, the brokerage as the destination.
  EXPECT_EQ(draft()->autoInvestments[0]->sourceCashEntityId, "checking_cash");
  ASSERT_TRUE(page_->autoInvestments()->isExpanded());
  ASSERT_NE(page_->autoInvestmentTable(), nullptr);
  HoverableDataTable* table = page_->autoInvestmentTable()->table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->index(0, 4).data().toString(), QStringLiteral("Checking → Brokerage"));

  // Row 0 is the rule just added, and the action at index 1 of its menu is the one that deletes
  // it.
  table->actionsMenu(0)->actions()[1]->trigger();
  runQueuedTurns();
  EXPECT_TRUE(draft()->autoInvestments.empty());
  // Asked for again, because the change of the draft may have replaced the table that the old
  // pointer refers to.
  table = page_->autoInvestmentTable()->table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->model()->rowCount(), 0);
  EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  page_->autoInvestments()->toggle();
  EXPECT_EQ(summaryOf(page_->autoInvestments()), QStringLiteral("No automatic contributions set up"));
}

TEST_F(PlanSettingsPageTest, ACashMinimumAboveTheMaximumIsRefusedAndTheDraftKeepsItsPolicy) {
  page_->cashPolicy()->section()->toggle();
  testing::retype(*page_, "cash-policy-minimum", QStringLiteral("5000"));
  QTest::keyClick(field("cash-policy-minimum"), Qt::Key_Return);
  runQueuedTurns();
  ASSERT_EQ(draft()->cashManagementPolicy->minimum, std::optional(5000.0));
  // Kept to compare pointers below: a refused policy must not put even an equal copy of the plan
  // into the draft.
  const engine::FinancialPlanPtr accepted = draft();

  // 1000 lies below the minimum of 5000 that the draft has just accepted, so this maximum cannot
  // go with it.
  testing::retype(*page_, "cash-policy-maximum", QStringLiteral("1000"));
  QTest::keyClick(field("cash-policy-maximum"), Qt::Key_Return);
  runQueuedTurns();
  EXPECT_EQ(page_->cashPolicy()->error(), QStringLiteral("Cash minimum must not exceed maximum."));
  EXPECT_TRUE(page_->findChild<QLabel*>(QStringLiteral("cash-policy-error"))->isVisible());
  EXPECT_EQ(draft(), accepted);
  // What the user typed stays for the next try.
  EXPECT_EQ(testing::moneyText(*page_, "cash-policy-maximum"), QStringLiteral("1000"));

  // Another policy from outside (a discard) replaces the typed text and the message.
  container->notifier(app::draftPlanProvider("plan-1"))
      ->update(std::make_shared<const engine::FinancialPlan>(
          draft()->copyWith({.cashManagementPolicy = std::make_shared<const engine::CashRangePolicy>()})));
  runQueuedTurns();
  // The new policy has neither bound, so both fields end up empty: the refused 1000 goes, and so
  // does the 5000 that had been accepted.
  EXPECT_EQ(page_->cashPolicy()->error(), QString());
  EXPECT_EQ(testing::moneyText(*page_, "cash-policy-maximum"), QString());
  EXPECT_EQ(testing::moneyText(*page_, "cash-policy-minimum"), QString());
}

// Its own policy coming back through the draft leaves the editor as the user has it: a
// maximum typed but not yet applied stays.
TEST_F(PlanSettingsPageTest, TheCashEditorKeepsItsWorkWhenItsOwnPolicyComesBack) {
  page_->cashPolicy()->section()->toggle();
  testing::retype(*page_, "cash-policy-minimum", QStringLiteral("5000"));
  // The maximum stays typed without Enter. It is the work in progress that the returning policy
  // must not wipe out.
  testing::retype(*page_, "cash-policy-maximum", QStringLiteral("80000"));
  field("cash-policy-maximum")->setFocus();
  // The choice sends a policy into the draft while the maximum has the focus, and the queued turns
  // bring that policy back to the editor.
  testing::choose(*page_, "cash-policy-shortfall-action", engine::CashShortfallAction::sellInvestments);
  runQueuedTurns();
  EXPECT_EQ(testing::moneyText(*page_, "cash-policy-minimum"), QStringLiteral("5000"));
  EXPECT_EQ(testing::moneyText(*page_, "cash-policy-maximum"), QStringLiteral("80000"));
  // Selling investments needs accounts to sell from and a cash account for the proceeds. Neither
  // is chosen yet, so the message below asks for them and the draft names no cash account.
  EXPECT_EQ(draft()->cashManagementPolicy->cashEntityId, std::nullopt);
  EXPECT_EQ(page_->cashPolicy()->error(),
            QStringLiteral("Select sale accounts and a cash destination to restore cash."));

  // The next three choices supply what was missing, and after them the draft holds the whole
  // policy, with the 5000 and 80000 typed at the start.
  page_->findChild<QCheckBox*>(QStringLiteral("cash-policy-sale-account-brokerage"))->click();
  testing::choose(*page_, "cash-policy-cash-account", std::string("checking_cash"));
  testing::choose(*page_, "cash-policy-surplus-account", std::string("brokerage"));
  runQueuedTurns();
  // `draft()` returns a temporary pointer, but the draft held by the container keeps the policy
  // alive. The reference is good only until the next edit replaces that draft, so nothing is
  // changed below it.
  const engine::CashRangePolicy& policy = *draft()->cashManagementPolicy;
  EXPECT_EQ(policy.minimum, std::optional(5000.0));
  EXPECT_EQ(policy.maximum, std::optional(80000.0));
  EXPECT_EQ(policy.shortfallAction, engine::CashShortfallAction::sellInvestments);
  EXPECT_EQ(policy.sellAccountIds, std::vector<std::string>{"brokerage"});
  EXPECT_EQ(page_->cashPolicy()->error(), QString());
  EXPECT_EQ(page_->findChild<QCheckBox*>(QStringLiteral("cash-policy-sale-account-brokerage"))->text(),
            QStringLiteral("Brokerage (1)"));
}

// Account order lists today's accounts, cash first; going back to tax buckets shows the default
// bucket order again.
TEST_F(PlanSettingsPageTest, TheWithdrawalOrderSwitchesBetweenAccountsAndBuckets) {
  page_->withdrawalPolicy()->section()->toggle();
  // For this control `false` means the order by account and `true` the order by tax bucket, as the
  // strategy types read from the draft show.
  testing::choose(*page_, "withdrawal-policy-strategy", false);
  runQueuedTurns();
  // Stops on an unset strategy, which the next line dereferences. `std::get` there checks the kind
  // as well, since it throws when the variant holds the other strategy.
  ASSERT_TRUE(draft()->taxPolicy->withdrawStrategy);
  EXPECT_EQ(std::get<engine::ByAccountOrderWithdrawStrategy>(*draft()->taxPolicy->withdrawStrategy).orderedIds,
            (std::vector<std::string>{"checking", "brokerage"}));
  EXPECT_NE(page_->findChild<QWidget*>(QStringLiteral("withdrawal-policy-account-checking")), nullptr);

  testing::choose(*page_, "withdrawal-policy-strategy", true);
  runQueuedTurns();
  // Compared with a default-constructed strategy and not with a written list, so this check
  // follows the engine's default. The summary below spells that order out.
  EXPECT_EQ(std::get<engine::ByTaxBucketWithdrawStrategy>(*draft()->taxPolicy->withdrawStrategy).bucketOrder,
            engine::ByTaxBucketWithdrawStrategy{}.bucketOrder);
  page_->withdrawalPolicy()->section()->toggle();
  EXPECT_EQ(summaryOf(page_->withdrawalPolicy()->section()),
            QStringLiteral("By tax bucket · Cash → Taxable → Tax-Deferred → Tax-Free"));
}

TEST_F(PlanSettingsPageTest, ALongevityChoiceEndsThePlanInThatYear) {
  // The page starts without a milestones card and adds it later, so the pointer is checked before
  // the controls are looked for.
  ASSERT_NE(page_->milestones(), nullptr);
  // Sam is born in 1970, so age 90 falls in 2060 and the plan runs to the last day of that year.
  testing::choose(*page_, "milestone-longevity-age-sam", int64_t{90});
  runQueuedTurns();
  EXPECT_EQ(draft()->endDate, DateTime::utc(2060, 12, 31));
  ASSERT_EQ(draft()->milestones.users.size(), 1u);
  // Not chosen in this test: the user's entry comes with a retirement year, here 2035, the year
  // Sam turns 65.
  EXPECT_EQ(draft()->milestones.users[0].retirementYear, std::optional<int64_t>(2035));
  EXPECT_TRUE(page_->findChild<QLabel*>(QStringLiteral("milestones-horizon"))
                  ->text()
                  .contains(QStringLiteral("through December 2060")));
  EXPECT_EQ(testing::chosen<int64_t>(*page_, "milestone-longevity-age-sam"), std::optional<int64_t>(90));
}

// The amount is monthly in today's dollars; the plan keeps twelve of them a year.
TEST_F(PlanSettingsPageTest, AMonthlyBenefitIsStoredAsTwelveTimesItsAmount) {
  page_->socialSecurity()->section()->toggle();
  testing::retype(*page_, "social-security-monthly-sam", QStringLiteral("2,500"));
  // There is no Enter and no leaving of the field here: a typed amount reaches the draft after the
  // queued turns alone.
  runQueuedTurns();
  ASSERT_EQ(draft()->socialSecurityBenefits.users.size(), 1u);
  // The typed "2,500" is read as 2500 with its comma accepted, and 2500 × 12 gives 30000. The
  // field below still shows the monthly amount.
  EXPECT_EQ(draft()->socialSecurityBenefits.users[0].annualAmount, 30000.0);
  // Born 1970: claimed at 67 unless chosen otherwise.
  EXPECT_EQ(draft()->socialSecurityBenefits.users[0].startYear, 2037);
  EXPECT_EQ(testing::moneyText(*page_, "social-security-monthly-sam"), QStringLiteral("2500"));

  // An emptied amount removes the user's entry altogether; no benefit of zero is left behind.
  testing::retype(*page_, "social-security-monthly-sam", QString());
  runQueuedTurns();
  EXPECT_TRUE(draft()->socialSecurityBenefits.users.empty());
}

// After a discard the stored rows show again, and the next edit writes them, not the rows the
// user had before.
TEST_F(PlanSettingsPageTest, TheIrmaaRowsFollowADiscardAndNoOldRowIsWrittenBack) {
  page_->irmaaHistory()->section()->toggle();
  EXPECT_EQ(testing::moneyText(*page_, "irmaa-magi-0"), QStringLiteral("100000"));
  testing::retype(*page_, "irmaa-magi-0", QStringLiteral("150000"));
  QTest::keyClick(field("irmaa-magi-0"), Qt::Key_Return);
  runQueuedTurns();
  ASSERT_EQ(draft()->irmaaMagiHistory.size(), 1u);
  EXPECT_EQ(draft()->irmaaMagiHistory[0].magi, 150000.0);

  // The discard goes through the review provider and not through the card, which learns of it only
  // from the changed draft.
  container->notifier(app::planReviewProvider("plan-1"))->discard();
  runQueuedTurns();
  EXPECT_EQ(draft()->irmaaMagiHistory[0].magi, 100000.0);
  EXPECT_EQ(testing::moneyText(*page_, "irmaa-magi-0"), QStringLiteral("100000"));

  // Only the filing status is edited, yet the amount is checked as well: a card that still held
  // its old row would write the 150000 back together with the new status.
  testing::choose(*page_, "irmaa-filing-status-0", engine::TaxFilingStatus::marriedFilingJointly);
  runQueuedTurns();
  ASSERT_EQ(draft()->irmaaMagiHistory.size(), 1u);
  EXPECT_EQ(draft()->irmaaMagiHistory[0].magi, 100000.0);
  EXPECT_EQ(draft()->irmaaMagiHistory[0].filingStatus, engine::TaxFilingStatus::marriedFilingJointly);
}

TEST_F(PlanSettingsPageTest, EveryControlOfTheOpenSectionsHasAKeyAndAName) {
  page_->assumptions()->section()->toggle();
  page_->cashPolicy()->section()->toggle();
  page_->autoInvestments()->toggle();
  page_->withdrawalPolicy()->section()->toggle();
  page_->socialSecurity()->section()->toggle();
  page_->irmaaHistory()->section()->toggle();
  runQueuedTurns();
  // Comparing with an empty list, not just its size, makes a failure print the offending controls.
  // The Roth conversions are left out here; the drag test makes the same check with three
  // strategies open.
  EXPECT_EQ(testing::controlsWithoutNameOrKey(page_), QStringList());
}

// Gives today's finances a traditional IRA to convert from and a Roth IRA to convert into, in
// place of the household that the base fixture saved.
class PlanSettingsRothTest : public PlanSettingsPageTest {
 protected:
  void SetUp() override {
    PlanSettingsPageTest::SetUp();
    // The base has already built the page, so these accounts reach it as an update, which the
    // queued turns let it take in before a test begins.
    run(container->notifier(app::currentFinancialStateProvider)
            ->saveCurrentFinancialState(engine::testing::stateOf(R"({"investmentAccounts": [
              {"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 100000.0,
               "allocation": {"stock": 1.0}},
              {"id": "roth", "name": "Roth IRA", "type": "rothIRA", "balance": 1000.0,
               "allocation": {"stock": 1.0}}]})",
                                                                 DateTime::utc(2026, 1, 1))));
    runQueuedTurns();
  }

  // The turns after the click let the new strategy reach the draft before another click adds the
  // next one.
  void add() {
    QTest::mouseClick(testing::buttonOf(*page_, QStringLiteral("add-roth-conversion-strategy")), Qt::LeftButton);
    runQueuedTurns();
  }
  // Which strategies are open is kept in a provider of its own, apart from the draft, so it can be
  // compared without looking at the widgets.
  app::ExpandedIds expanded() { return container->read(app::rothConversionExpansionProvider("plan-1")); }
  std::vector<std::string> names() {
    std::vector<std::string> names;
    for (const auto& strategy : draft()->rothConversionStrategies) names.push_back(strategy->name);
    return names;
  }
};

TEST_F(PlanSettingsRothTest, TheFirstStrategyConvertsNothingInTheStartYearAndOpensAtOnce) {
  add();
  ASSERT_EQ(draft()->rothConversionStrategies.size(), 1u);
  // The draft holds strategies by their base type; the cast gives null for another kind, which the
  // assertion catches. The pointer refers into the draft and stays good as long as no edit
  // follows.
  const auto* first = dynamic_cast<const engine::ScheduledRothConversion*>(draft()->rothConversionStrategies[0].get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "Roth Conversion 1");
  EXPECT_EQ(first->startYear, std::optional<int64_t>(2026));
  EXPECT_EQ(first->endYear, std::optional<int64_t>(2026));
  // The plan starts in 2026, so the schedule is that one year with an amount of 0: the new
  // strategy has no effect until the user enters something.
  EXPECT_EQ(first->schedule, (std::vector<engine::RothConversionScheduleEntry>{{2026, 0}}));
  EXPECT_TRUE(page_->rothConversions()->section()->isExpanded());
  EXPECT_EQ(expanded(), app::ExpandedIds{first->strategyId});
  EXPECT_NE(
      page_->findChild<QWidget*>(QStringLiteral("inline-roth-editor-") + QString::fromStdString(first->strategyId)),
      nullptr);
}

// The dragged row folds while it moves; once dropped, every strategy that was open is open again.
TEST_F(PlanSettingsRothTest, OpenStrategiesStayOpenAcrossADrag) {
  add();
  add();
  add();
  ASSERT_EQ(names(), (std::vector<std::string>{"Roth Conversion 1", "Roth Conversion 2", "Roth Conversion 3"}));
  // The set holds strategy ids, which do not depend on the order, so it can be compared directly
  // after the rows have moved.
  const app::ExpandedIds open = expanded();
  ASSERT_EQ(open.size(), 3u);

  auto* list = page_->rothConversions()->list();
  QWidget* handle = list->handle(1);
  const QPoint start = handle->rect().center();
  // The press is sent to the handle but the moves go to the list, each in its own coordinates. The
  // point is mapped before the press, while the row is still in its place.
  const QPoint inList = handle->mapTo(list, start);
  QTest::mousePress(handle, Qt::LeftButton, {}, start);
  runQueuedTurns();
  // Three pixels upwards begin the drag. The next move goes to one pixel below the list's top,
  // which puts the dragged row before the first one.
  QTest::mouseMove(list, inList + QPoint(0, -3));
  runQueuedTurns();
  QTest::mouseMove(list, QPoint(inList.x(), 1));
  QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(inList.x(), 1));
  runQueuedTurns();

  // The row at index 1 moved to index 0, so 1, 2, 3 becomes 2, 1, 3. The names stay with their
  // strategies and are not numbered again.
  EXPECT_EQ(names(), (std::vector<std::string>{"Roth Conversion 2", "Roth Conversion 1", "Roth Conversion 3"}));
  EXPECT_EQ(expanded(), open);
  EXPECT_EQ(testing::controlsWithoutNameOrKey(page_), QStringList());
}

}  // namespace
}  // namespace kestrova::ui
