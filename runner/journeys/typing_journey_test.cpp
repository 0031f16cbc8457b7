// Typing into two fields of one card in a row, as a person does: the first field's edit comes
// back from the draft while the second is being typed, and both are kept, saved and there
// again after a restart.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "app/reactive/provider_container.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

QLineEdit* field(Journey& user, const QString& key) {
  auto* found = user.window().findChild<QLineEdit*>(key);
  if (!found || !found->isVisible()) throw JourneyStuck(("no field " + key).toStdString());
  return found;
}

// Types `text` one key at a time, letting the program run between two keys as it does while a
// person types.
void typeSlowly(Journey& user, const QString& text) {
  for (const QChar character : text) {
    user.type(QString(character));
    Journey::pause(30);
  }
}

void waitForSettingsSaved(Journey& user) {
  user.waitUntil(
      [&] {
        return !user.shows(QStringLiteral("Unsaved changes")) && !user.shows(QStringLiteral("Saving...")) &&
               !user.shows(QStringLiteral("Changes not saved"));
      },
      QStringLiteral("the settings to be saved"));
}

std::optional<double> yearlyBenefit(Journey& user, const std::string& userId) {
  for (const auto& benefit : openDraft(user)->socialSecurityBenefits.users) {
    if (benefit.userId == userId) return benefit.annualAmount;
  }
  return std::nullopt;
}

// Each key of Alex's benefit goes into the draft and comes back while the next is typed; Sam's
// field is clicked and typed into at once.
TEST(TypingJourney, TwoSocialSecurityBenefitsTypedInARowAreBothKept) {
  Journey user(journeyDesktop());
  user.start();
  importExampleHousehold(user);
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.press(QStringLiteral("Plan Settings"));
  user.press(QStringLiteral("Social Security"));
  user.waitFor<QLineEdit>(QStringLiteral("Monthly benefit"));

  user.click(field(user, QStringLiteral("social-security-monthly-alex")));
  typeSlowly(user, QStringLiteral("2400"));
  user.click(field(user, QStringLiteral("social-security-monthly-sam")));
  typeSlowly(user, QStringLiteral("1800"));
  user.waitUntil([&] { return yearlyBenefit(user, "sam") == std::optional(1800.0 * 12); },
                 QStringLiteral("Sam's benefit in the draft"));
  EXPECT_EQ(yearlyBenefit(user, "alex"), std::optional(2400.0 * 12));
  EXPECT_EQ(field(user, QStringLiteral("social-security-monthly-alex"))->text(), QStringLiteral("2,400"));
  EXPECT_EQ(field(user, QStringLiteral("social-security-monthly-sam"))->text(), QStringLiteral("1,800"));

  quit(user);
  answer(user, QStringLiteral("Unsaved Changes"), QStringLiteral("Save"));
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
  user.restart();
  user.click(planTile(user, QStringLiteral("Reference plan")));
  user.waitUntil([&] { return yearlyBenefit(user, "sam").has_value(); }, QStringLiteral("the saved benefits"));
  EXPECT_EQ(yearlyBenefit(user, "alex"), std::optional(2400.0 * 12));
  EXPECT_EQ(yearlyBenefit(user, "sam"), std::optional(1800.0 * 12));
  EXPECT_EQ(user.errorLog(), QString());
}

// The name's save runs while the Birth year list is open: the list stays open, and its first
// click chooses the year.
TEST(TypingJourney, ANameAndABirthYearTypedWhileTheSettingsSaveAreBothKept) {
  Journey user(journeyDesktop());
  user.start();
  user.press(QStringLiteral("Settings"));
  user.waitFor(QStringLiteral("Household & tax profile"));
  user.press(QStringLiteral("+ Add user"));
  auto* name = user.waitFor<QLineEdit>(QStringLiteral("Name"));
  user.click(name);
  user.key(Qt::Key_A, Qt::ControlModifier);
  user.key(Qt::Key_Backspace);
  typeSlowly(user, QStringLiteral("Dale"));

  auto* year = user.waitFor<QComboBox>(QStringLiteral("Birth year"));
  user.click(year);
  QAbstractItemView* list = year->view();
  user.waitUntil([&] { return list->isVisible(); }, QStringLiteral("the years"));
  // The member has no birth year yet: the save refuses the draft, the list is still open, and the
  // header tells of work not saved yet rather than of a failure.
  user.waitUntil([&] { return user.shows(QStringLiteral("User \"Dale\" needs a valid birth year.")); },
                 QStringLiteral("the save of the name"));
  ASSERT_TRUE(list->isVisible());
  EXPECT_TRUE(user.shows(QStringLiteral("Unsaved changes")));
  EXPECT_FALSE(user.shows(QStringLiteral("Changes not saved")));
  const int row = year->findText(QStringLiteral("1970"));
  ASSERT_GE(row, 0);
  const QModelIndex index = list->model()->index(row, 0);
  list->scrollTo(index);
  Journey::pause(QApplication::doubleClickInterval() + 100);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
  user.waitUntil([&] { return year->currentText() == QStringLiteral("1970"); }, QStringLiteral("1970 chosen"));
  waitForSettingsSaved(user);

  EXPECT_EQ(name->text(), QStringLiteral("Dale"));

  quit(user);
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));
  user.restart();
  user.press(QStringLiteral("Settings"));
  EXPECT_EQ(user.waitFor<QLineEdit>(QStringLiteral("Name"))->text(), QStringLiteral("Dale"));
  EXPECT_EQ(user.waitFor<QComboBox>(QStringLiteral("Birth year"))->currentText(), QStringLiteral("1970"));
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
