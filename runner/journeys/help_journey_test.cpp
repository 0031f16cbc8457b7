// Help & FAQ as a user meets it: a search narrows the questions to those about Roth conversions,
// an answer's action opens the screen it talks about, offering a new plan when there is none, and
// a how-it-works step shows its annotated example.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/reactive/provider_container.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_selection.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "ui/dialogs/annotated_screenshot.h"
#include "ui/text/help_screenshots.h"

namespace kestrova::runner::journeys {
namespace {

const QStringList rothQuestions = {QStringLiteral("Where do I configure plan strategies?"),
                                   QStringLiteral("Which Roth conversion strategies can I explore?"),
                                   QStringLiteral("Does the app choose the best Roth strategy for me?")};

TEST(HelpJourney, ASearchFindsTheRothAnswersAndAnAnswerOpensItsScreen) {
  Journey user(journeyDesktop());
  user.start();
  user.press(QStringLiteral("Help & FAQ"));
  auto* search = user.waitFor<QLineEdit>(QStringLiteral("Search Help & FAQ"));
  user.click(search);
  user.type(QStringLiteral("roth"));
  user.waitUntil([&] { return !user.find(QStringLiteral("How do I back up or restore my data?")); },
                 QStringLiteral("the other questions to go"));
  for (const QString& question : rothQuestions) EXPECT_TRUE(user.find(question)) << question.toStdString();
  EXPECT_FALSE(user.find(QStringLiteral("How it works")));

  user.press(rothQuestions[1]);
  user.waitFor(QStringLiteral("Scheduled amounts, filling a federal tax bracket, or targeting an effective tax rate."));
  user.press(QStringLiteral("Open Plan Settings"));
  // Without a plan the action offers one, then opens its Plan Settings.
  user.waitUntil([&] { return user.top() != &user.window(); }, QStringLiteral("the New Plan dialog"));
  user.type(QStringLiteral("Roth ideas"));
  user.press(QStringLiteral("Create"));
  user.waitUntil(
      [&] {
        return user.state().read(app::navigationProvider).destination == app::ShellDestination::planWorkspace &&
               user.state().read(app::planWorkspaceTabProvider) == app::PlanWorkspaceTab::assumptions;
      },
      QStringLiteral("the new plan's Plan Settings"));
  user.waitFor(QStringLiteral("Roth ideas"));

  // Back on the page the search is as it was left; cleared, "See example" shows the picture of
  // the theme the window shows.
  user.press(QStringLiteral("Help & FAQ"));
  user.waitFor(rothQuestions[0]);
  user.press(QStringLiteral("Clear search"));
  user.waitFor(QStringLiteral("How it works"));
  auto* example = user.window().findChild<QPushButton*>(QStringLiteral("help-faq-example-projection"));
  ASSERT_NE(example, nullptr);
  user.click(example);
  user.waitUntil([&] { return user.top() != &user.window(); }, QStringLiteral("the example dialog"));
  // Centred on the window, as tall as it is.
  const QPoint offCentre = user.top()->frameGeometry().center() - user.window().frameGeometry().center();
  EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << ", " << offCentre.y();
  auto* picture = user.top()->findChild<ui::AnnotatedScreenshot*>();
  ASSERT_NE(picture, nullptr);
  const bool dark = user.window().palette().color(QPalette::Window).lightness() < 128;
  const ui::HelpScreenshot projection = ui::buildHelpScreenshots().at(1);
  EXPECT_EQ(picture->asset().toStdString(), ":/" + projection.assetFor(dark));
  EXPECT_TRUE(user.shows(QString::fromStdString(projection.caption)));
  user.key(Qt::Key_Escape);
  user.waitUntil([&] { return user.top() == &user.window(); }, QStringLiteral("the example dialog to close"));

  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
