// Leaving a plan with unsaved changes and quitting with them: every answer of "Unsaved Changes"
// does what it says, and the program can always be left or quit afterwards.
#include <gtest/gtest.h>

#include <QLabel>
#include <csignal>
#include <functional>

#include "app/reactive/provider_container.h"
#include "app/state/navigation/navigation_provider.h"
#include "runner/journeys/journey.h"
#include "runner/journeys/journey_desktop.h"
#include "runner/journeys/plan_steps.h"

namespace kestrova::runner::journeys {
namespace {

const QString unsavedChanges = QStringLiteral("Unsaved Changes");

struct LeaveCase {
  const char* answer;
  bool leaves;
  const char* nameShown;
  bool dirtyAfter;
};

TEST(UnsavedChangesJourney, LeavingADirtyPlanForTheDashboardDoesWhatEachAnswerSays) {
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Saved name"));
  const LeaveCase cases[] = {
      {"Cancel", false, "Draft name", true},
      {"Discard", true, "Saved name", false},
      {"Save", true, "Draft name", false},
  };
  for (const LeaveCase& leave : cases) {
    SCOPED_TRACE(leave.answer);
    user.click(planTile(user, QStringLiteral("Saved name")));
    editDraftName(user, QStringLiteral("Draft name"));
    user.press(QStringLiteral("Dashboard"));
    answer(user, unsavedChanges, QString::fromUtf8(leave.answer));
    if (leave.leaves) dashboardShows(user);
    planTile(user, QString::fromUtf8(leave.nameShown));
    user.waitUntil([&] { return openPlanIsDirty(user) == leave.dirtyAfter; },
                   QStringLiteral("the unsaved changes to be kept, saved or dropped"));
    EXPECT_EQ(user.find(QStringLiteral("Income & Expenses")) != nullptr, !leave.leaves) << "still in the plan";
    if (!leave.leaves) {
      // Cancelled: the next try asks again, and Discard lets the user go.
      user.press(QStringLiteral("Dashboard"));
      answer(user, unsavedChanges, QStringLiteral("Discard"));
      dashboardShows(user);
    }
  }
  EXPECT_EQ(user.errorLog(), QString());
}

struct PlanExitCase {
  const char* way;
  std::function<void(Journey& user)> leave;
  app::ShellDestination opens;
};

// A fresh household has no state and no Current Financials yet, so the Projection tab shows the
// tax-profile card and the Current Financials cue: each way out that the tab or the menu bar
// offers leaves a plan with unsaved changes only after asking, as the sidebar does.
TEST(UnsavedChangesJourney, EveryWayOutOfADirtyPlanThatThePagesOfferAsksFirst) {
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Saved name"));
  const auto destination = [&] { return user.state().read(app::navigationProvider).destination; };
  const auto press = [](const char* label) { return [label](Journey& u) { u.press(QString::fromUtf8(label)); }; };
  const auto menu = [](const char* item) {
    return [item](Journey& u) { u.chooseMenu(QStringLiteral("File"), QString::fromUtf8(item)); };
  };
  const PlanExitCase cases[] = {
      {"Open Settings on the tax-profile card", press("Open Settings"), app::ShellDestination::settings},
      {"Open on the Current Financials cue", press("Open"), app::ShellDestination::currentFinancials},
      {"Answer a question about this plan", press("Answer a question about this plan"), app::ShellDestination::solver},
      {"Settings in the File menu", menu("Settings"), app::ShellDestination::settings},
      {"Dashboard in the File menu", menu("Dashboard"), app::ShellDestination::dashboard},
  };
  for (const PlanExitCase& exit : cases) {
    SCOPED_TRACE(exit.way);
    user.click(planTile(user, QStringLiteral("Saved name")));
    editDraftName(user, QStringLiteral("Draft name"));

    exit.leave(user);
    answer(user, unsavedChanges, QStringLiteral("Cancel"));
    EXPECT_EQ(destination(), app::ShellDestination::planWorkspace);
    EXPECT_TRUE(openPlanIsDirty(user));

    exit.leave(user);
    answer(user, unsavedChanges, QStringLiteral("Discard"));
    user.waitUntil([&] { return destination() == exit.opens; }, QStringLiteral("the page to open"));
    EXPECT_FALSE(openPlanIsDirty(user));
    planTile(user, QStringLiteral("Saved name"));
  }
  EXPECT_EQ(user.errorLog(), QString());
}

struct QuitCase {
  const char* answer;
  bool ends;
  const char* nameAtNextStart;
};

void PrintTo(const QuitCase& quitCase, std::ostream* out) {
  *out << quitCase.answer;
}

class QuitJourney : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitJourney, QuittingWithUnsavedChangesDoesWhatTheAnswerSaysAndCanAlwaysEnd) {
  const QuitCase& quitCase = GetParam();
  Journey user(journeyDesktop());
  user.start();
  createPlan(user, QStringLiteral("Saved name"));
  editDraftName(user, QStringLiteral("Draft name"));

  quit(user);
  answer(user, unsavedChanges, QString::fromUtf8(quitCase.answer));
  if (!quitCase.ends) {
    Journey::pause(500);
    ASSERT_FALSE(user.ended());
    EXPECT_TRUE(openPlanIsDirty(user));
    // A signal asks like Ctrl+Q, and is answered the same way.
    ::raise(SIGTERM);
    answer(user, unsavedChanges, QStringLiteral("Discard"));
  }
  user.waitUntil([&] { return user.ended(); }, QStringLiteral("the program to end"));

  user.restart();
  planTile(user, QString::fromUtf8(quitCase.nameAtNextStart));
  EXPECT_EQ(user.errorLog(), QString());
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, QuitJourney,
                         ::testing::Values(QuitCase{"Save", true, "Draft name"},
                                           QuitCase{"Discard", true, "Saved name"},
                                           QuitCase{"Cancel", false, "Saved name"}),
                         [](const auto& info) { return std::string(info.param.answer); });

}  // namespace
}  // namespace kestrova::runner::journeys
