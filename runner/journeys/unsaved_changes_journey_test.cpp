// Leaving a plan with unsaved changes and quitting with them: every answer of "Unsaved Changes"
// does what it says, and the program can always be left or quit afterwards.
#include <gtest/gtest.h>

#include <QLabel>
#include <csignal>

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
    planTile(user, QString::fromUtf8(leave.nameShown));
    user.waitUntil([&] { return openPlanIsDirty(user) == leave.dirtyAfter; },
                   QStringLiteral("the unsaved changes to be kept, saved or dropped"));
    EXPECT_EQ(user.find(QStringLiteral("Income & Expenses")) != nullptr, !leave.leaves) << "still in the plan";
    if (!leave.leaves) {
      // Cancelled: the next try asks again, and Discard lets the user go.
      user.press(QStringLiteral("Dashboard"));
      answer(user, unsavedChanges, QStringLiteral("Discard"));
    }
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
