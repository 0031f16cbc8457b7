/*
 * Drives the retirement link from the button on the card, through the modal dialog, to the plan
 * handed to the host. The tests share a fixture with one household member, Sam, and a fixed today
 * of 1 June 2026. Saved plans are collected in saved_ and not given back to the card, so it keeps
 * working from the plan it was shown with. The dialog's answer reaches the card through a
 * coroutine, which is why the tests wait before they check what was saved or refused.
 */
#include "ui/editors/plan_milestones_card.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/plan/plan_test_support.h"
#include "app/state/core/state_test_support.h"
#include "ui/dialogs/dialog_test_support.h"
#include "ui/editors/form_test_support.h"

namespace kestrova::ui {
namespace {

using app::testing::runQueuedTurns;
using engine::DateAnchor;
using engine::DateTime;
using engine::IncomeType;

// Sam owns each income made here. A date left out stays unset, which the dialog shows as "No
// current end date".
engine::IncomePtr income(const std::string& id, const std::string& name, IncomeType type,
                         std::optional<DateTime> start = std::nullopt, std::optional<DateTime> end = std::nullopt) {
  return std::make_shared<const engine::Income>(engine::IncomeParams{
      .flow = {.id = id, .name = name, .annualAmount = 60000, .startDate = start, .endDate = end, .ownerId = "sam"},
      .type = type});
}

// Sam (born March 1970) retires in March 2035; two of the four incomes could end then: the
// old job ends before it and rent is not earned.
engine::FinancialPlanPtr planRetiringSamIn2035(std::vector<engine::IncomePtr> extra = {}) {
  // The order matters: the link test reads the job at index 0 and the consulting at index 1.
  std::vector<engine::IncomePtr> incomes = {
      income("job", "Job", IncomeType::salary),
      income("consulting", "Consulting", IncomeType::sideHustle, std::nullopt, DateTime::utc(2040, 6, 30)),
      income("old-job", "Old job", IncomeType::salary, std::nullopt, DateTime::utc(2030, 12, 31)),
      income("rent", "Rent", IncomeType::rentalIncome)};
  // Extra incomes go last, so those indexes hold.
  for (auto& each : extra) incomes.push_back(std::move(each));
  engine::FinancialPlan plan = *testing::planFrom2025(std::move(incomes));
  plan.milestones.users = {{.userId = "sam", .retirementYear = 2035, .retirementMonth = 3, .longevityAge = 95}};
  return std::make_shared<const engine::FinancialPlan>(std::move(plan));
}

class PlanMilestonesLinkTest : public ::testing::Test {
 protected:
  // Replaces any card shown before, so a test can call it twice with different plans.
  void show(engine::FinancialPlanPtr plan) {
    card_ = std::make_unique<PlanMilestonesCard>(
        PlanMilestonesCard::Input{
            .plan = std::move(plan), .household = testing::householdOf(1), .today = DateTime::utc(2026, 6, 1)},
        [this](engine::FinancialPlanPtr saved) { saved_.push_back(std::move(saved)); });
    card_->resize(900, 600);
    card_->show();
    // Lets queued work finish before a test looks at the widgets.
    runQueuedTurns();
  }
  QPushButton* linkButton() { return card_->findChild<QPushButton*>(QStringLiteral("link-retirement-sam")); }
  // Returns null when no such dialog opened, so callers assert on it first.
  QDialog* openDialog() {
    QTest::mouseClick(linkButton(), Qt::LeftButton);
    return testing::modalDialog(QStringLiteral("link-retirement-dialog"));
  }
  QString error() { return card_->findChild<QLabel*>(QStringLiteral("milestones-error"))->text(); }

  std::unique_ptr<PlanMilestonesCard> card_;
  std::vector<engine::FinancialPlanPtr> saved_;
};

TEST_F(PlanMilestonesLinkTest, TheTickedIncomesEndAtTheRetirementMonth) {
  show(planRetiringSamIn2035());
  ASSERT_TRUE(linkButton()->isVisible());
  // The job has no end and the consulting ends in 2040, after March 2035, so both count.
  EXPECT_EQ(linkButton()->text(), QStringLiteral("Link rows to retirement (2)"));

  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Link rows to retirement"));
  QStringList texts;
  for (auto* label : dialog->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Choose the employment income rows that should end when Sam retires.")));
  EXPECT_TRUE(texts.contains(QStringLiteral("No current end date")));
  EXPECT_TRUE(texts.contains(QStringLiteral("Currently ends 2040-06-30")));
  // Neither income left out of the count may appear as a choice.
  EXPECT_EQ(dialog->findChild<QCheckBox*>(QStringLiteral("link-retirement-old-job")), nullptr);
  EXPECT_EQ(dialog->findChild<QCheckBox*>(QStringLiteral("link-retirement-rent")), nullptr);
  auto* consulting = dialog->findChild<QCheckBox*>(QStringLiteral("link-retirement-consulting"));
  ASSERT_NE(consulting, nullptr);
  EXPECT_TRUE(consulting->isChecked());
  // Suggested rows start ticked, so this click unticks the consulting and leaves the job.
  QTest::mouseClick(consulting, Qt::LeftButton);
  testing::press(dialog, QStringLiteral("Link selected"));
  // The save follows once the coroutine resumes with the dialog's answer.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !saved_.empty(); }));

  const engine::FinancialPlan& linked = *saved_.back();
  EXPECT_EQ(linked.incomes[0]->endAnchor, (DateAnchor{"sam", 0}));
  // The milestone of March 2035 resolves to the first of that month.
  EXPECT_EQ(linked.incomes[0]->endDate, DateTime::utc(2035, 3, 1));
  // The unticked income keeps its own end date and gets no link.
  EXPECT_FALSE(linked.incomes[1]->endAnchor.has_value());
  EXPECT_EQ(linked.incomes[1]->endDate, DateTime::utc(2040, 6, 30));
  EXPECT_EQ(error(), QString());
}

// Unticking every row leaves nothing to confirm; Cancel changes nothing.
TEST_F(PlanMilestonesLinkTest, CancelOrNothingTickedLinksNothing) {
  show(planRetiringSamIn2035());
  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  QPushButton* confirm = dialog->findChild<QPushButton*>(QStringLiteral("link-retirement-dialog-confirm"));
  ASSERT_NE(confirm, nullptr);
  // Both rows start ticked, so one click on each leaves none.
  for (const char* id : {"link-retirement-job", "link-retirement-consulting"}) {
    QTest::mouseClick(dialog->findChild<QCheckBox*>(QString::fromUtf8(id)), Qt::LeftButton);
  }
  EXPECT_FALSE(confirm->isEnabled());
  testing::press(dialog, QStringLiteral("Cancel"));
  // The dialog must be gone and the queued turns run before the check below; otherwise an empty
  // saved_ could just mean the answer had not arrived yet.
  ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
  runQueuedTurns();
  EXPECT_TRUE(saved_.empty());
}

// The row count comes from the stored milestone: the default year a row shows offers no link.
TEST_F(PlanMilestonesLinkTest, NoStoredRetirementYearOrNothingToLinkShowsNoButton) {
  engine::FinancialPlan noYear = *planRetiringSamIn2035();
  // Sam stays in the household, so the row and its button still exist, but the plan stores no
  // retirement for him.
  noYear.milestones.users.clear();
  show(std::make_shared<const engine::FinancialPlan>(std::move(noYear)));
  EXPECT_FALSE(linkButton()->isVisible());

  engine::FinancialPlan linked = *planRetiringSamIn2035();
  // Rent is not employment income, so the stored year alone offers nothing to link.
  linked.incomes = {income("rent", "Rent", IncomeType::rentalIncome)};
  show(std::make_shared<const engine::FinancialPlan>(std::move(linked)));
  EXPECT_FALSE(linkButton()->isVisible());
}

// A job that starts after Sam retires would end before it starts: refused, shown, not saved.
TEST_F(PlanMilestonesLinkTest, ALinkThatWouldEndARowBeforeItStartsIsRefused) {
  // The later job starts in January 2036, ten months after the retirement in March 2035. It is
  // still suggested, which makes three rows.
  show(planRetiringSamIn2035({income("later-job", "Later job", IncomeType::salary, DateTime::utc(2036, 1, 1))}));
  EXPECT_EQ(linkButton()->text(), QStringLiteral("Link rows to retirement (3)"));
  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  testing::press(dialog, QStringLiteral("Link selected"));
  // A refusal saves nothing, so the message is the sign that the attempt is over.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !error().isEmpty(); }));
  EXPECT_EQ(error(), QStringLiteral("Check retirement dates in Plan Settings and ensure linked dates fall within the "
                                    "plan period, with the start before the end."));
  // One impossible row refuses the whole link, including the job and the consulting that could
  // have been linked.
  EXPECT_TRUE(saved_.empty());
}

}  // namespace
}  // namespace kestrova::ui
