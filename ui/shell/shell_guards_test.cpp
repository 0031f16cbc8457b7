#include "ui/shell/shell_guards.h"

#include <gtest/gtest.h>

#include <deque>

namespace kestrova::ui {
namespace {

struct FakeCloseController : WindowCloseController {
  int destroys = 0;
  void addListener(WindowEventListener*) override {}
  void removeListener(WindowEventListener*) override {}
  void setPreventClose(bool) override {}
  void destroy() override { ++destroys; }
};

// The guards over a fake app state; the dialogs answer from a script and are recorded by title.
struct GuardFixture {
  QWidget shell;
  FakeCloseController window;
  bool dirty = false;
  bool notOnDisk = false;
  ShellDestination destination = ShellDestination::planWorkspace;
  std::optional<QString> selected = QString("a");
  std::deque<std::optional<int>> answers;
  QStringList asked;
  QStringList saved, discarded;
  std::unique_ptr<ShellGuards> guards;

  GuardFixture() {
    ShellGuardEnvironment env;
    env.planDirty = [this] { return dirty; };
    env.sessionChangesNotOnDisk = [this] { return notOnDisk; };
    env.effectiveSelectedPlanId = [this] { return selected; };
    env.destination = [this] { return destination; };
    env.savePlan = [this](const QString& id) -> QCoro::Task<bool> {
      saved << id;
      co_return true;
    };
    env.discardPlan = [this](const QString& id) { discarded << id; };
    env.closeController = &window;
    env.ask = [this](QWidget*, const DialogQuestion& question) -> QCoro::Task<std::optional<int>> {
      asked << question.title + ": " + question.text;
      std::optional<int> answer = answers.empty() ? std::nullopt : answers.front();
      if (!answers.empty()) answers.pop_front();
      co_return answer;
    };
    guards = std::make_unique<ShellGuards>(&shell, std::move(env));
  }
};

const QString planQuestion = "Unsaved Changes: You have unsaved changes in this plan. Save them before exiting?";
const QString exitQuestion =
    "Exit and lose session changes?: Changes that have not been saved to disk will be lost when you exit.";

TEST(ShellGuardsTest, CloseAsksInOrderAndActsOnTheAnswer) {
  struct Case {
    const char* name;
    bool dirty, notOnDisk;
    std::deque<std::optional<int>> answers;
    QStringList asked;
    int destroys;
    QStringList saved, discarded;
  };
  const Case cases[] = {
      {"nothing unsaved", false, false, {}, {}, 1, {}, {}},
      {"dirty plan, cancel", true, false, {0}, {planQuestion}, 0, {}, {}},
      {"dirty plan, dismissed", true, false, {std::nullopt}, {planQuestion}, 0, {}, {}},
      {"dirty plan, discard", true, false, {1}, {planQuestion}, 1, {}, {"a"}},
      {"dirty plan, save", true, false, {2}, {planQuestion}, 1, {"a"}, {}},
      {"session changes only: exit", true, true, {1}, {exitQuestion}, 1, {}, {}},
      {"session changes: keep working", false, true, {0}, {exitQuestion}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    GuardFixture f;
    f.dirty = c.dirty;
    f.notOnDisk = c.notOnDisk;
    f.answers = c.answers;
    f.guards->onWindowClose();
    EXPECT_EQ(f.asked, c.asked) << c.name;
    EXPECT_EQ(f.window.destroys, c.destroys) << c.name;
    EXPECT_EQ(f.saved, c.saved) << c.name;
    EXPECT_EQ(f.discarded, c.discarded) << c.name;
    EXPECT_FALSE(f.guards->closeInProgress()) << c.name;
  }
}

TEST(ShellGuardsTest, CancelledCloseAsksAgainNextTime) {
  GuardFixture f;
  f.dirty = true;
  f.answers = {0, 1};
  f.guards->onWindowClose();
  EXPECT_EQ(f.window.destroys, 0);
  f.guards->onWindowClose();
  EXPECT_EQ(f.asked.size(), 2);
  EXPECT_EQ(f.window.destroys, 1);
}

TEST(ShellGuardsTest, SwitchingPlansAsksLeavingTabsDoesNot) {
  struct Case {
    const char* name;
    ShellDestination current, target;
    std::optional<QString> next;
    bool asks;
  };
  const Case cases[] = {
      {"another plan", ShellDestination::planWorkspace, ShellDestination::planWorkspace, QString("b"), true},
      {"same plan again", ShellDestination::planWorkspace, ShellDestination::planWorkspace, QString("a"), false},
      {"new plan", ShellDestination::planWorkspace, ShellDestination::planWorkspace, std::nullopt, false},
      {"leaving the workspace", ShellDestination::planWorkspace, ShellDestination::history, std::nullopt, true},
      {"between other pages", ShellDestination::dashboard, ShellDestination::history, std::nullopt, false},
  };
  for (const Case& c : cases) {
    GuardFixture f;
    f.dirty = true;
    f.destination = c.current;
    f.answers = {1};
    bool allowed = false;
    QCoro::connect(f.guards->confirmContextSwitch(c.target, c.next), &f.shell, [&](bool a) { allowed = a; });
    EXPECT_EQ(!f.asked.isEmpty(), c.asks) << c.name;
    EXPECT_TRUE(allowed) << c.name;
    if (c.asks) {
      EXPECT_EQ(f.asked.front().toStdString(),
                "Unsaved Changes: You have unsaved changes in this plan. Save them before continuing?");
      EXPECT_EQ(f.discarded, QStringList{"a"}) << c.name;
    }
  }
}

}  // namespace
}  // namespace kestrova::ui
