#include "runner/journeys/plan_steps.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/reactive/provider_container.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "source_paths.h"

namespace kestrova::runner::journeys {
namespace {

std::string openPlanId(Journey& user) {
  const std::optional<std::string> id = user.state().read(app::effectiveSelectedPlanIdProvider);
  if (!id) throw JourneyStuck("no plan is open");
  return *id;
}

}  // namespace

void createPlan(Journey& user, const QString& name) {
  user.press(QStringLiteral("New Plan"));
  user.waitUntil([&] { return user.top() != &user.window(); }, QStringLiteral("the New Plan dialog"));
  user.type(name);
  user.press(QStringLiteral("Create"));
  user.waitUntil([&] { return user.top() == &user.window(); }, QStringLiteral("the New Plan dialog to close"));
  planTile(user, name);
}

namespace {

QLabel* shownTile(Journey& user, const QString& name) {
  QLabel* tile = user.find<QLabel>(name);
  return tile ? tile : user.find<QLabel>(name + QStringLiteral(" *"));
}

}  // namespace

QLabel* planTile(Journey& user, const QString& name) {
  QLabel* tile = nullptr;
  user.waitUntil([&] { return (tile = shownTile(user, name)) != nullptr; },
                 QStringLiteral("the plan \"%1\" in the sidebar").arg(name));
  return tile;
}

bool listsPlan(Journey& user, const QString& name) {
  return shownTile(user, name) != nullptr;
}

void choosePlanAction(Journey& user, const QString& name, const QString& action) {
  const QLabel* title = planTile(user, name);
  QWidget* more = nullptr;
  for (QWidget* child : title->parentWidget()->findChildren<QWidget*>()) {
    if (child->accessibleName() == QStringLiteral("More actions")) more = child;
  }
  user.chooseFromMenuOf(more, action);
}

void editDraftName(Journey& user, const QString& name) {
  // Where a user edits it: once the plan's workspace shows. Edited while the move there is still
  // under way, the draft is left behind on the page the move leaves, which asks nothing on quit.
  user.waitUntil(
      [&] { return user.state().read(app::navigationProvider).destination == app::ShellDestination::planWorkspace; },
      QStringLiteral("the plan's workspace"));
  const std::string id = openPlanId(user);
  const auto draft = user.state().notifier(app::draftPlanProvider(id));
  const engine::FinancialPlanPtr plan = user.state().read(app::draftPlanProvider(id));
  draft->update(std::make_shared<const engine::FinancialPlan>(plan->copyWith({.name = name.toStdString()})));
  user.waitUntil([&] { return openPlanIsDirty(user); }, QStringLiteral("the plan to have unsaved changes"));
}

engine::FinancialPlanPtr openDraft(Journey& user) {
  return user.state().read(app::draftPlanProvider(openPlanId(user)));
}

bool openPlanIsDirty(Journey& user) {
  return user.state().read(app::planDirtyProvider);
}

void dashboardShows(Journey& user) {
  user.waitUntil(
      [&] {
        const QWidget* page = user.window().findChild<QWidget*>(QStringLiteral("dashboard-page"));
        return page && page->isVisible();
      },
      QStringLiteral("the Dashboard"));
}

void answer(Journey& user, const QString& title, const QString& button) {
  user.waitUntil([&] { return user.top() != &user.window() && user.shows(title); },
                 QStringLiteral("the question \"%1\"").arg(title));
  user.press(button);
  user.waitUntil([&] { return user.ended() || user.top() == &user.window(); },
                 QStringLiteral("the question \"%1\" to close").arg(title));
}

void importExampleHousehold(Journey& user) {
  const QString file = user.desktop().home() + QStringLiteral("/example-household.json");
  QFile::copy(QStringLiteral(KESTROVA_EXAMPLE_BACKUP), file);
  user.chooseMenu(QStringLiteral("File"), QStringLiteral("Import Data…"));
  user.pickFile(file);
  user.press(QStringLiteral("Import"));
  user.waitUntil([&] { return user.shows(QStringLiteral("Imported 3 plan(s) from example-household.json.")); },
                 QStringLiteral("the import's message"));
}

void chooseInDropdown(Journey& user, QComboBox* dropdown, const QString& item) {
  if (!dropdown) throw JourneyStuck("no drop-down");
  QAbstractItemView* list = dropdown->view();
  const auto chosen = [&] { return !list->isVisible() && dropdown->currentText() == item; };
  // On a loaded machine a long list may still be placing itself when the click comes, and the
  // click misses the entry; the user then opens the list and clicks the entry again.
  constexpr int attempts = 5;
  for (int attempt = 1; !chosen(); ++attempt) {
    if (!list->isVisible()) user.click(dropdown);
    user.waitUntil([&] { return list->isVisible(); }, QStringLiteral("the entries of a drop-down"));
    const int row = dropdown->findText(item);
    if (row < 0) throw JourneyStuck(("no entry " + item).toStdString());
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    // The list ignores a release that comes within a double-click time of its opening.
    Journey::pause(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    const QString what = QStringLiteral("\"%1\" to be chosen").arg(item);
    if (attempt == attempts) {
      user.waitUntil(chosen, what);
      return;
    }
    try {
      user.waitUntil(chosen, what, 3'000);
    } catch (const JourneyStuck&) {
    }
  }
}

QPushButton* saveButton(Journey& user, const QString& form) {
  auto* save = user.top()->findChild<QPushButton*>(form + QStringLiteral("-save"));
  if (!save) throw JourneyStuck("no Save button in the dialog");
  return save;
}

void fillItem(Journey& user, const QString& form, const QString& amountLabel, const QString& name,
              const QString& amount) {
  user.waitFor<QLineEdit>(QStringLiteral("Name"));
  QPushButton* save = saveButton(user, form);
  EXPECT_FALSE(save->isEnabled());
  user.click(user.waitFor<QLineEdit>(QStringLiteral("Name")));
  user.retype(name);
  EXPECT_TRUE(save->isEnabled());
  user.click(user.waitFor<QLineEdit>(amountLabel));
  user.retype(amount);
}

void saveItem(Journey& user, const QString& message) {
  user.press(QStringLiteral("Save"));
  user.waitUntil([&] { return user.top() == &user.window() && user.shows(message); },
                 QStringLiteral("the dialog to close with \"%1\"").arg(message));
}

void addIncome(Journey& user, const QString& name, const QString& amount) {
  user.press(QStringLiteral("Income & Expenses"));
  user.waitFor(QStringLiteral("Income sources"));
  user.click(user.window().findChild<QWidget*>(QStringLiteral("cash-flow-incomes-add")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Add Income")); }, QStringLiteral("the income dialog"));
  fillItem(user, QStringLiteral("income-form"), QStringLiteral("Bi-Weekly amount"), name, amount);
  saveItem(user, QStringLiteral("Income saved."));
}

void quit(Journey& user) {
  user.key(Qt::Key_Q, Qt::ControlModifier);
}

}  // namespace kestrova::runner::journeys
