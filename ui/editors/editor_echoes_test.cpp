// Each editor card handed back an older value of its own after a newer edit, as a host that
// publishes a turn behind the typing does: both edits stay in the fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "app/state/core/state_test_support.h"
#include "engine/runner/loop/runner_test_support.h"
#include "ui/controls/app_card.h"
#include "ui/editors/cash_policy_editor.h"
#include "ui/editors/form_test_support.h"
#include "ui/editors/irmaa_history_card.h"
#include "ui/editors/plan_milestones_card.h"
#include "ui/editors/roth_conversion_strategy_form.h"
#include "ui/editors/roth_strategies.h"
#include "ui/editors/social_security_card.h"
#include "ui/editors/withdrawal_policy_card.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;
using engine::DateTime;

// A card under test, and how to hand it back the n-th value it emitted.
struct EchoingCard {
  // Owns the card. The hand-back closures keep only a plain pointer to it, so they may be called
  // only while this struct still holds the card.
  std::unique_ptr<QWidget> card;
  // Passes the value at this index, counted from 0 in the order of emission, back to the card as
  // its new input.
  std::function<void(size_t)> handBack;
  // Grows with each value the card emits, so the count read after an edit, less one, is the index
  // of the newest value so far.
  std::function<size_t()> emittedCount;
};

// One row of the test table. The two edits must touch different fields, and each must make the
// card emit at least once, or the test stops at its count checks.
struct EchoCase {
  const char* name;
  std::function<EchoingCard()> make;
  std::function<void(QWidget&)> firstEdit;
  std::function<void(QWidget&)> secondEdit;
  // Both edits in the fields.
  std::function<void(QWidget&)> expectBoth;
};

// Collects what a card emits; `take` hands the n-th one back to the card.
template <typename Value>
EchoingCard echoing(std::shared_ptr<std::vector<Value>> emitted, std::unique_ptr<QWidget> card,
                    std::function<void(const Value&)> take) {
  // The list is shared by the card's own callback and both closures, so a value emitted later is
  // seen by each of them. `at` throws for an index past the end instead of reading outside the
  // list.
  return {std::move(card), [emitted, take](size_t index) { take(emitted->at(index)); },
          [emitted] { return emitted->size(); }};
}

// Copies the shared plan before changing it, since plans are handed around as pointers to const.
// Two rows give the first and the second edit a field each.
engine::FinancialPlanPtr planWithIrmaaRows() {
  engine::FinancialPlan plan = *testing::planFrom2025();
  plan.irmaaMagiHistory = {{.year = 2023, .magi = 100000, .filingStatus = engine::TaxFilingStatus::single},
                           {.year = 2024, .magi = 110000, .filingStatus = engine::TaxFilingStatus::single}};
  return std::make_shared<const engine::FinancialPlan>(std::move(plan));
}

// The household has two members, so that the edits can go to two people: the first to Sam's
// monthly amount, the second to Alex's.
EchoingCard socialSecurityCard() {
  auto emitted = std::make_shared<std::vector<engine::FinancialPlanPtr>>();
  const auto household = testing::householdOf(2);
  auto card = std::make_unique<SocialSecurityCard>(
      SocialSecurityCard::Input{.plan = testing::planFrom2025(), .household = household},
      [emitted](engine::FinancialPlanPtr plan) { emitted->push_back(std::move(plan)); });
  card->section()->toggle();
  // Taken before the card is moved into the result. Moving a unique_ptr leaves the widget at its
  // address, so the pointer stays good for the closure.
  SocialSecurityCard* shown = card.get();
  // The same household goes along with each plan, so a hand-back differs from the first input in
  // its plan alone.
  return echoing<engine::FinancialPlanPtr>(emitted, std::move(card), [shown, household](const auto& plan) {
    shown->setInput({.plan = plan, .household = household});
  });
}

// This card takes a plan and nothing else, so its hand-back goes through setPlan instead of a
// rebuilt Input.
EchoingCard irmaaCard() {
  auto emitted = std::make_shared<std::vector<engine::FinancialPlanPtr>>();
  auto card = std::make_unique<IrmaaHistoryCard>(
      planWithIrmaaRows(), [emitted](engine::FinancialPlanPtr plan) { emitted->push_back(std::move(plan)); });
  card->section()->toggle();
  IrmaaHistoryCard* shown = card.get();
  return echoing<engine::FinancialPlanPtr>(emitted, std::move(card),
                                           [shown](const auto& plan) { shown->setPlan(plan); });
}

EchoingCard milestonesCard() {
  auto emitted = std::make_shared<std::vector<engine::FinancialPlanPtr>>();
  const auto household = testing::householdOf(1);
  const DateTime today = DateTime::utc(2025, 6, 1);
  auto card = std::make_unique<PlanMilestonesCard>(
      PlanMilestonesCard::Input{.plan = testing::planFrom2025(), .household = household, .today = today},
      [emitted](engine::FinancialPlanPtr plan) { emitted->push_back(std::move(plan)); });
  PlanMilestonesCard* shown = card.get();
  // The household and the fixed day are captured by value and passed again each time. Reading the
  // clock here instead could change the input for a reason that has nothing to do with the edits.
  return echoing<engine::FinancialPlanPtr>(emitted, std::move(card), [shown, household, today](const auto& plan) {
    shown->setInput({.plan = plan, .household = household, .today = today});
  });
}

// Starts from a default-built policy. The expectations for this card rely on that, as they compare
// the draft with the opposite of the defaults.
EchoingCard withdrawalCard() {
  auto emitted = std::make_shared<std::vector<WithdrawalPolicyPtr>>();
  auto card = std::make_unique<WithdrawalPolicyCard>(
      WithdrawalPolicyCard::Input{.policy = std::make_shared<const engine::ExpenseWithdrawalPolicy>()},
      [emitted](WithdrawalPolicyPtr policy) { emitted->push_back(std::move(policy)); });
  card->section()->toggle();
  WithdrawalPolicyCard* shown = card.get();
  return echoing<WithdrawalPolicyPtr>(emitted, std::move(card),
                                      [shown](const auto& policy) { shown->setInput({.policy = policy}); });
}

EchoingCard cashCard() {
  auto emitted = std::make_shared<std::vector<CashPolicyPtr>>();
  const DateTime start = DateTime::utc(2025, 1, 1);
  auto card = std::make_unique<CashPolicyEditor>(
      CashPolicyEditor::Input{.policy = std::make_shared<const engine::CashRangePolicy>(),
                              .defaultInflationBaseDate = start,
                              .today = engine::CurrentFinancialState::empty(start)},
      [emitted](CashPolicyPtr policy) { emitted->push_back(std::move(policy)); });
  card->section()->toggle();
  CashPolicyEditor* shown = card.get();
  // The start date serves twice, as the base date for inflation and as the day of the empty state,
  // and both are rebuilt alike for each hand-back.
  return echoing<CashPolicyPtr>(emitted, std::move(card), [shown, start](const auto& policy) {
    shown->setInput(
        {.policy = policy, .defaultInflationBaseDate = start, .today = engine::CurrentFinancialState::empty(start)});
  });
}

EchoingCard rothStrategyForm() {
  auto emitted = std::make_shared<std::vector<engine::RothConversionStrategyPtr>>();
  // The form gets one traditional IRA and one Roth IRA, parsed from JSON as of the first day of
  // 2026, the year used as the plan start and the current year below.
  const std::vector<engine::InvestmentAccountPtr> accounts = engine::testing::stateOf(R"json({"investmentAccounts": [
        {"id": "ira", "name": "IRA", "type": "traditionalIRA", "balance": 1000.0, "allocation": {"stock": 1.0}},
        {"id": "roth", "name": "Roth IRA", "type": "rothIRA", "balance": 1000.0, "allocation": {"stock": 1.0}}]})json",
                                                                                      DateTime::utc(2026, 1, 1))
                                                                 .investmentAccounts;
  const RothConversionStrategyForm::Input input{.strategy = newRothStrategy({}, accounts, "s1", 2026),
                                                .planStartYear = 2026,
                                                .planEndYear = 2060,
                                                .investmentAccounts = accounts,
                                                .currentYear = 2026};
  auto card = std::make_unique<RothConversionStrategyForm>(
      input, [emitted](engine::RothConversionStrategyPtr strategy) { emitted->push_back(std::move(strategy)); });
  RothConversionStrategyForm* shown = card.get();
  // The captured input is const inside the closure, so each hand-back copies it, swaps in the
  // strategy and moves the copy into the form. The accounts and years stay as they were at the
  // start.
  return echoing<engine::RothConversionStrategyPtr>(emitted, std::move(card), [shown, input](const auto& strategy) {
    RothConversionStrategyForm::Input handed = input;
    handed.strategy = strategy;
    shown->setInput(std::move(handed));
  });
}

// For edits that are finished with Return. Cases that call retype alone leave the text in the
// field without that key press.
void typeAndSubmit(QWidget& card, const char* key, const QString& text) {
  testing::retype(card, key, text);
  QTest::keyClick(testing::fieldOf(card, key), Qt::Key_Return);
}

// The key must be the object name of a checkbox below the card, as the found box is clicked
// straight away. One click flips the box, so the result depends on the state it started in.
void click(QWidget& card, const char* key) {
  card.findChild<QCheckBox*>(QString::fromUtf8(key))->click();
}

// Built on the first call and kept for the whole run, so the returned reference stays valid. A new
// card needs a maker, two edits to separate fields and a check that reads both.
const std::vector<EchoCase>& echoCases() {
  static const std::vector<EchoCase> cases = {
      {"Social Security", socialSecurityCard,
       [](QWidget& card) { testing::retype(card, "social-security-monthly-sam", QStringLiteral("2000")); },
       [](QWidget& card) { testing::retype(card, "social-security-monthly-alex", QStringLiteral("1500")); },
       [](QWidget& card) {
         EXPECT_EQ(testing::moneyText(card, "social-security-monthly-sam"), QStringLiteral("2000"));
         EXPECT_EQ(testing::moneyText(card, "social-security-monthly-alex"), QStringLiteral("1500"));
       }},
      {"IRMAA history", irmaaCard, [](QWidget& card) { typeAndSubmit(card, "irmaa-magi-0", QStringLiteral("120000")); },
       [](QWidget& card) { typeAndSubmit(card, "irmaa-magi-1", QStringLiteral("130000")); },
       [](QWidget& card) {
         EXPECT_EQ(testing::moneyText(card, "irmaa-magi-0"), QStringLiteral("120000"));
         EXPECT_EQ(testing::moneyText(card, "irmaa-magi-1"), QStringLiteral("130000"));
       }},
      {"milestones", milestonesCard,
       [](QWidget& card) { testing::choose(card, "milestone-retirement-year-sam", int64_t{2033}); },
       [](QWidget& card) { testing::choose(card, "milestone-longevity-age-sam", int64_t{97}); },
       [](QWidget& card) {
         EXPECT_EQ(testing::chosen<int64_t>(card, "milestone-retirement-year-sam"), std::optional<int64_t>(2033));
         EXPECT_EQ(testing::chosen<int64_t>(card, "milestone-longevity-age-sam"), std::optional<int64_t>(97));
       }},
      {"withdrawal policy", withdrawalCard, [](QWidget& card) { click(card, "withdrawal-policy-allow-sell"); },
       [](QWidget& card) { click(card, "withdrawal-policy-proportional"); },
       [](QWidget& card) {
         // The cast holds because this row's maker builds a WithdrawalPolicyCard. The draft is
         // read as well as the box, to check the value the card keeps and not only what it shows.
         const auto& draft = static_cast<WithdrawalPolicyCard&>(card).draft();
         // One click from the default must leave the opposite of the default, whichever way that
         // default is set.
         EXPECT_EQ(draft.allowSell, !engine::ExpenseWithdrawalPolicy{}.allowSellNonCashIfInsufficient);
         EXPECT_EQ(draft.allowProportional, !engine::ExpenseWithdrawalPolicy{}.allowUseAllCashProportionally);
         EXPECT_EQ(card.findChild<QCheckBox*>(QStringLiteral("withdrawal-policy-proportional"))->isChecked(),
                   draft.allowProportional);
       }},
      {"cash band", cashCard, [](QWidget& card) { typeAndSubmit(card, "cash-policy-minimum", QStringLiteral("5000")); },
       // A choice goes out at once; the maximum is still being typed.
       [](QWidget& card) {
         // The click supplies the emission the test waits for. The maximum is then typed without
         // Return, so the field holds text that was not submitted when the older value arrives.
         click(card, "cash-policy-strict-minimum");
         testing::retype(card, "cash-policy-maximum", QStringLiteral("90000"));
       },
       [](QWidget& card) {
         EXPECT_EQ(testing::moneyText(card, "cash-policy-minimum"), QStringLiteral("5000"));
         // This text must outlast both hand-backs even though it was never submitted.
         EXPECT_EQ(testing::moneyText(card, "cash-policy-maximum"), QStringLiteral("90000"));
         EXPECT_TRUE(card.findChild<QCheckBox*>(QStringLiteral("cash-policy-strict-minimum"))->isChecked());
       }},
      {"Roth strategy", rothStrategyForm,
       [](QWidget& card) { testing::retype(card, "roth-strategy-name-field", QStringLiteral("Ladder")); },
       [](QWidget& card) { typeAndSubmit(card, "roth-annual-amount-field", QStringLiteral("20000")); },
       [](QWidget& card) {
         // The name was typed without Return, yet it must already have been emitted: the test
         // requires a value after the first edit.
         EXPECT_EQ(testing::fieldOf(card, "roth-strategy-name-field")->text(), QStringLiteral("Ladder"));
         EXPECT_EQ(testing::moneyText(card, "roth-annual-amount-field"), QStringLiteral("20000"));
       }},
  };
  return cases;
}

// Runs the same steps on each card. If each edit emits once, the count is 1 after the first edit
// and 2 after the second; index 0 is then handed back as the older value, and index 1 after it.
TEST(EditorEchoesTest, AnOlderValueOfItsOwnHandedBackAfterANewerEditKeepsBothEdits) {
  for (const EchoCase& c : echoCases()) {
    // Adds the card's name to a failure message, as the loop shares its assertions among the
    // cards.
    SCOPED_TRACE(c.name);
    EchoingCard built = c.make();
    built.card->resize(1000, 800);
    built.card->show();
    runQueuedTurns();
    c.firstEdit(*built.card);
    // Noted between the edits, because one edit may emit several values. The last of them, at this
    // count less one, is the one that holds the complete first edit.
    const size_t afterFirst = built.emittedCount();
    // Also guards the subtraction below: with a count of 0, the unsigned index would wrap round to
    // a huge number. A failed ASSERT leaves the test, so the cards after this one do not run.
    ASSERT_GT(afterFirst, 0u);
    c.secondEdit(*built.card);
    ASSERT_GT(built.emittedCount(), afterFirst);

    // The first edit comes back after the second went out, then the second.
    built.handBack(afterFirst - 1);
    // Lets work queued by the hand-back run before the fields are read; otherwise a late overwrite
    // could go unnoticed.
    runQueuedTurns();
    c.expectBoth(*built.card);
    // The count is read afresh, so this is the newest value even if the card emitted again during
    // the first hand-back.
    built.handBack(built.emittedCount() - 1);
    runQueuedTurns();
    c.expectBoth(*built.card);
    // Left before it goes, as the page is: a field left while its card is destroyed saves into it.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    runQueuedTurns();
  }
}

}  // namespace
}  // namespace kestrova::ui
