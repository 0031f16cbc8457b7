// An answer of Help & FAQ that sends the user to Plan Settings keeps the plan they are working on
// and shows the section the answer is about.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>

#include "app/reactive/provider_container.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_selection.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

// Whether the view of the scroll area that `widget` sits in shows it whole, or starts with it.
bool broughtIntoView(const QWidget* widget) {
  // The slack in pixels for a section too tall to fit. In a view 500 high, a card of 700 passes
  // with its top at 40 but not at 100; a top above the view's edge fails in either case.
  constexpr int startsWith = 64;
  // Only the nearest scroll area around the widget decides; areas further out are not looked at.
  for (const QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
    if (const auto* area = qobject_cast<const QScrollArea*>(holder)) {
      const QWidget* viewport = area->viewport();
      const int top = widget->mapTo(viewport, QPoint(0, 0)).y();
      return top >= 0 && (top + widget->height() <= viewport->height() || top <= startsWith);
    }
  }
  // Outside a scroll area nothing can be brought into view, so a wait on this runs until its
  // limit.
  return false;
}

// One round of the test: what is typed in the search, the question then opened, and the object
// name of the card it must lead to.
struct Answer {
  QString search;
  QString question;
  const char* card;
};

TEST(HelpOpensPlanSettingsJourney, OpenPlanSettingsKeepsTheSelectedPlanAndShowsTheSectionTheAnswerIsAbout) {
  Journey user(journeyDesktop());
  user.start();
  // A small window leaves little of the page in view, so that reaching a section further down
  // takes scrolling.
  user.resizeWindow(QSize(800, 600));
  importExampleHousehold(user);
  // Not the default plan.
  user.click(planTile(user, QStringLiteral("Retire at 60")));
  user.waitUntil([&] { return openDraft(user)->name == "Retire at 60"; }, QStringLiteral("the plan to open"));
  // The id is kept because it identifies the plan through both rounds, whatever its name.
  const std::string chosen = openDraft(user)->id;

  for (const Answer& answer :
       {Answer{QStringLiteral("roth"), QStringLiteral("Which Roth conversion strategies can I explore?"),
               "roth-conversion-card"},
        Answer{QStringLiteral("assumptions"), QStringLiteral("Where do I change dates and projection assumptions?"),
               "assumptions-card"}}) {
    SCOPED_TRACE(answer.question.toStdString());
    user.press(QStringLiteral("Help & FAQ"));
    auto* search = user.waitFor<QLineEdit>(QStringLiteral("Search Help & FAQ"));
    user.click(search);
    // The second round may find the first round's search still in the field, so the text is
    // replaced and not added to.
    user.retype(answer.search);
    user.press(answer.question);
    user.press(QStringLiteral("Open Plan Settings"));
    user.waitUntil(
        [&] {
          return user.state().read(app::navigationProvider).destination == app::ShellDestination::planWorkspace &&
                 user.state().read(app::planWorkspaceTabProvider) == app::PlanWorkspaceTab::assumptions;
        },
        QStringLiteral("Plan Settings"));
    EXPECT_EQ(user.state().read(app::effectiveSelectedPlanIdProvider), chosen);
    const QString key = QString::fromUtf8(answer.card);
    user.waitUntil(
        [&] {
          // Looked up at every poll, since the card may not exist yet or may be replaced while the
          // page is built.
          const auto* card = user.window().findChild<QWidget*>(key);
          return card && card->isVisible() && broughtIntoView(card);
        },
        QStringLiteral("the section %1 in view").arg(key), 5'000);
  }
  EXPECT_EQ(user.errorLog(), QString());
}

}  // namespace
}  // namespace kestrova::runner::journeys
