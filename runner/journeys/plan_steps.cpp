/*
 * Drives the program through its window as a user would and reads the outcome back from widgets
 * and from the app's state. Steps that open or close something wait until the window or the state
 * shows it, so that the next step starts from a settled screen; several throw JourneyStuck when
 * what they need is absent. Draft steps share one path: the selected plan's id picks the draft
 * provider, which is then read or updated. Dialog steps act on the window on top, so a dialog must
 * be opened, filled and saved in that order.
 */
#include "runner/journeys/plan_steps.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "app/reactive/provider_container.h"
#include "app/state/navigation/navigation_provider.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "runner/journeys/window_lookups.h"
#include "source_paths.h"
#include "ui/results/results_panel.h"
#include "ui/results/success_rate_circle.h"
#include "ui/results/verdict_block.h"

namespace kestrova::runner::journeys {
namespace {

// Throws when no plan is selected, so the draft steps built on it never look up a draft without an
// id.
std::string openPlanId(Journey& user) {
  const std::optional<std::string> id = user.state().read(app::effectiveSelectedPlanIdProvider);
  if (!id) throw JourneyStuck("no plan is open");
  return *id;
}

}  // namespace

void createPlan(Journey& user, const QString& name) {
  user.press(QStringLiteral("New Plan"));
  // A dialog counts as open once the window on top is no longer the main one. The name is then
  // typed without a click, so the dialog must open with its name field focused.
  user.waitUntil([&] { return user.top() != &user.window(); }, QStringLiteral("the New Plan dialog"));
  user.type(name);
  user.press(QStringLiteral("Create"));
  user.waitUntil([&] { return user.top() == &user.window(); }, QStringLiteral("the New Plan dialog to close"));
  // Called for its wait alone: the step ends once the sidebar lists the new plan.
  planTile(user, name);
}

namespace {

// Tries the plain name first, then the name with the default plan's star: for "Base" that is
// "Base", then "Base *". Gives null when neither is shown, without waiting.
QLabel* shownTile(Journey& user, const QString& name) {
  QLabel* tile = user.find<QLabel>(name);
  return tile ? tile : user.find<QLabel>(name + QStringLiteral(" *"));
}

}  // namespace

QLabel* planTile(Journey& user, const QString& name) {
  QLabel* tile = nullptr;
  // The condition stores the label it finds, so the label returned is the very one that ended the
  // wait.
  user.waitUntil([&] { return (tile = shownTile(user, name)) != nullptr; },
                 QStringLiteral("the plan \"%1\" in the sidebar").arg(name));
  return tile;
}

// Answers for this moment and does not wait, so it can also be polled until a plan has gone.
bool listsPlan(Journey& user, const QString& name) {
  return shownTile(user, name) != nullptr;
}

void choosePlanAction(Journey& user, const QString& name, const QString& action) {
  const QLabel* title = planTile(user, name);
  QWidget* more = nullptr;
  // Every plan has a button of this name, so the search stays below the parent of this plan's
  // label instead of covering the whole window.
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
  // The plan is held as const, so a rename builds a changed copy and hands it to the notifier as
  // the new draft.
  draft->update(std::make_shared<const engine::FinancialPlan>(plan->copyWith({.name = name.toStdString()})));
  user.waitUntil([&] { return openPlanIsDirty(user); }, QStringLiteral("the plan to have unsaved changes"));
}

// The result is the draft at the time of the call. Later edits replace the plan, so call again to
// see them. It can be null while the draft is not there yet, and the call throws when no plan is
// open.
engine::FinancialPlanPtr openDraft(Journey& user) {
  return user.state().read(app::draftPlanProvider(openPlanId(user)));
}

bool openPlanIsDirty(Journey& user) {
  return user.state().read(app::planDirtyProvider);
}

void dashboardShows(Journey& user) {
  user.waitUntil(
      [&] {
        // findChild also returns hidden widgets, so finding the page is not enough; it must be
        // visible too.
        const QWidget* page = user.window().findChild<QWidget*>(QStringLiteral("dashboard-page"));
        return page && page->isVisible();
      },
      QStringLiteral("the Dashboard"));
}

void answer(Journey& user, const QString& title, const QString& button) {
  user.waitUntil([&] { return user.top() != &user.window() && user.shows(title); },
                 QStringLiteral("the question \"%1\"").arg(title));
  user.press(button);
  // The answer may end the program instead of returning to the main window. ended() is asked
  // first, so top() is not called once the program is over.
  user.waitUntil([&] { return user.ended() || user.top() == &user.window(); },
                 QStringLiteral("the question \"%1\" to close").arg(title));
}

void importExampleHousehold(Journey& user) {
  const QString file = user.desktop().home() + QStringLiteral("/example-household.json");
  // The copy gives the user a file of their own to pick, and its name is the one the import
  // message below must quote. QFile::copy does not overwrite, so a file already there under this
  // name is kept.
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
  // Both parts must hold: the list closed and the text taken over. If the drop-down already reads
  // `item` with its list closed, the loop below never runs and nothing is clicked.
  const auto chosen = [&] { return !list->isVisible() && dropdown->currentText() == item; };
  // On a loaded machine a long list may still be placing itself when the click comes, and the
  // click misses the entry; the user then opens the list and clicks the entry again.
  constexpr int attempts = 5;
  for (int attempt = 1; !chosen(); ++attempt) {
    // After a missed click the list may still be open, so it is clicked open only when it is
    // closed.
    if (!list->isVisible()) user.click(dropdown);
    user.waitUntil([&] { return list->isVisible(); }, QStringLiteral("the entries of a drop-down"));
    const int row = dropdown->findText(item);
    // An entry that does not exist fails at once, since further attempts could not find it either.
    // findText compares the whole text, including case.
    if (row < 0) throw JourneyStuck(("no entry " + item).toStdString());
    const QModelIndex index = list->model()->index(row, 0);
    // Scrolling comes before visualRect is read, as the click needs the entry's place inside the
    // visible viewport.
    list->scrollTo(index);
    // The list ignores a release that comes within a double-click time of its opening.
    Journey::pause(QApplication::doubleClickInterval() + 100);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    const QString what = QStringLiteral("\"%1\" to be chosen").arg(item);
    // Attempts one to four wait with a shorter limit and swallow the failure to try again. The
    // fifth waits with the usual limit and lets JourneyStuck out, so a choice that never succeeds
    // still fails the journey.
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

// The button's object name is the form's name plus a suffix: "income-form" gives
// "income-form-save". It is sought in the window on top, so the dialog must already be open.
QPushButton* saveButton(Journey& user, const QString& form) {
  auto* save = user.top()->findChild<QPushButton*>(form + QStringLiteral("-save"));
  if (!save) throw JourneyStuck("no Save button in the dialog");
  return save;
}

void fillItem(Journey& user, const QString& form, const QString& amountLabel, const QString& name,
              const QString& amount) {
  // Waiting for the field ensures the dialog has its content before the Save button is looked up.
  user.waitFor<QLineEdit>(QStringLiteral("Name"));
  QPushButton* save = saveButton(user, form);
  EXPECT_FALSE(save->isEnabled());
  user.click(user.waitFor<QLineEdit>(QStringLiteral("Name")));
  user.retype(name);
  // Checked before the amount is entered: the name alone is already a change that enables Save.
  EXPECT_TRUE(save->isEnabled());
  user.click(user.waitFor<QLineEdit>(amountLabel));
  user.retype(amount);
}

void saveItem(Journey& user, const QString& message) {
  user.press(QStringLiteral("Save"));
  // Both are required, because the message alone could appear while the dialog is still on top.
  user.waitUntil([&] { return user.top() == &user.window() && user.shows(message); },
                 QStringLiteral("the dialog to close with \"%1\"").arg(message));
}

// Only the name and the amount are entered; owner and end stay as the form proposes them. Journeys
// that link the income to a retirement depend on it having no end.
void addIncome(Journey& user, const QString& name, const QString& amount) {
  user.press(QStringLiteral("Income & Expenses"));
  user.waitFor(QStringLiteral("Income sources"));
  user.click(user.window().findChild<QWidget*>(QStringLiteral("cash-flow-incomes-add")));
  user.waitUntil([&] { return user.shows(QStringLiteral("Add Income")); }, QStringLiteral("the income dialog"));
  fillItem(user, QStringLiteral("income-form"), QStringLiteral("Bi-Weekly amount"), name, amount);
  saveItem(user, QStringLiteral("Income saved."));
}

void fill(Journey& user, const char* key, const QString& text) {
  user.click(keyed<QLineEdit>(user, key));
  user.retype(text);
}

void enterOhioCouple(Journey& user) {
  // Needs a plan that is still prompting for its users; with users already present this prompt
  // would not come.
  user.waitFor(QStringLiteral("Users info required"));
  user.press(QStringLiteral("Open Settings"));
  user.waitFor(QStringLiteral("Household & tax profile"));
  chooseInDropdown(user, user.waitFor<QComboBox>(QStringLiteral("State")), QStringLiteral("Ohio (OH)"));
  user.press(QStringLiteral("+ Add user"));
  user.press(QStringLiteral("+ Add user"));
  const std::vector<QLineEdit*> names = shownControls<QLineEdit>(user, QStringLiteral("Name"));
  // Exactly two fields must be there, or positions 0 and 1 would not be the two users just added.
  // The birth years below follow the same order.
  if (names.size() != 2) throw JourneyStuck("the two users' names");
  user.click(names[0]);
  user.retype(QStringLiteral("Dale"));
  user.click(names[1]);
  user.retype(QStringLiteral("Pat"));
  const std::vector<QComboBox*> years = shownControls<QComboBox>(user, QStringLiteral("Birth year"));
  if (years.size() != 2) throw JourneyStuck("the two users' birth years");
  chooseInDropdown(user, years[0], QStringLiteral("1964"));
  chooseInDropdown(user, years[1], QStringLiteral("1964"));
  // Settings save themselves, so the step waits until none of the three notices is left. A failed
  // save keeps its notice on screen, so the wait does not end as if the save had worked.
  user.waitUntil(
      [&] {
        return !user.shows(QStringLiteral("Unsaved changes")) && !user.shows(QStringLiteral("Saving...")) &&
               !user.shows(QStringLiteral("Changes not saved"));
      },
      QStringLiteral("the settings to be saved"));
}

// Reads the columns held by the results panel instead of painted cells, so the row need not be
// scrolled into view. The "Year" column gives the row number, which is then used in the wanted
// column: if the year stands in row 4, the text is that column's cell 4.
QString tableCell(Journey& user, const QString& header, int year) {
  QString text;
  user.waitUntil(
      [&] {
        for (auto* panel : user.window().findChildren<ui::ResultsPanel*>()) {
          if (!panel->isVisible()) continue;
          const auto& columns = panel->columns().columns;
          const auto named = [&columns](const QString& name) -> const ui::ProjectionColumnRender* {
            for (const auto& column : columns) {
              if (QString::fromStdString(column.header) == name) return &column;
            }
            return nullptr;
          };
          const auto* years = named(QStringLiteral("Year"));
          if (years == nullptr) continue;
          const auto* wanted = named(header);
          for (size_t row = 0; row < years->cells.size(); ++row) {
            if (QString::fromStdString(years->cells[row].text) != QString::number(year)) continue;
            // A missing column, or one too short for this row, gives an empty text but still ends
            // the wait. Only a missing year keeps it waiting.
            text = wanted != nullptr && row < wanted->cells.size() ? QString::fromStdString(wanted->cells[row].text)
                                                                   : QString();
            return true;
          }
        }
        return false;
      },
      QStringLiteral("the year %1 in the projection table").arg(year), 120'000);
  return text;
}

// The magnitude is rounded and the sign put before the dollar sign: 84579.5 gives "$84,580" and
// -18000.2 gives "-$18,000". The fixed English locale keeps the comma grouping whatever the
// system's language.
QString dollars(double amount) {
  const QString whole = QLocale(QLocale::English).toString(static_cast<qlonglong>(std::llround(std::fabs(amount))));
  return (amount < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + whole;
}

void simulateEveryRunToItsEnd(Journey& user) {
  user.press(QStringLiteral("Simulation"));
  user.press(QStringLiteral("Run simulation"));
  ui::SuccessRateCircle* circle = nullptr;
  user.waitUntil(
      [&] {
        circle = user.window().findChild<ui::SuccessRateCircle*>(QStringLiteral("simulation-success-rate-circle"));
        if (!circle || !circle->isVisible()) return false;
        // Three kinds count as finished, including the two without a rate, so an unsuccessful run
        // ends the wait at once and is reported by the assertion below with the circle's and the
        // verdict's texts.
        const auto kind = circle->face().kind;
        return kind == ui::SuccessRateCircleFace::Kind::rate || kind == ui::SuccessRateCircleFace::Kind::notAvailable ||
               kind == ui::SuccessRateCircleFace::Kind::failed;
      },
      QStringLiteral("the simulation's result"), 240'000);
  const ui::SuccessRateCircleFace face = circle->face();
  auto* verdict = user.window().findChild<ui::VerdictBlock*>(QStringLiteral("simulation-verdict"));
  // A failed ASSERT returns from this function only; the calling test carries on unless it checks
  // for a fatal failure itself.
  ASSERT_NE(verdict, nullptr);
  const QString headline = verdict->headline()->text();
  const QString detail = verdict->detail()->text();
  ASSERT_EQ(face.kind, ui::SuccessRateCircleFace::Kind::rate)
      << face.lines.back() << " · " << headline.toStdString() << " " << detail.toStdString();
  // The circle reads "100%", "success rate", "250 runs"; the verdict's detail the same runs.
  ASSERT_EQ(face.lines.size(), 3u);
  EXPECT_TRUE(detail.contains(QString::fromStdString(face.lines[2]))) << detail.toStdString();
  EXPECT_FALSE(headline.contains(QStringLiteral("no success rate"))) << headline.toStdString();
  EXPECT_FALSE(user.shows(QStringLiteral("failed with an error")));
}

ui::PickerTileGrid* fieldGrid(Journey& user) {
  return keyed<ui::PickerTileGrid>(user, "projection-field-selection-grid");
}

// Searches row by row for the exact title and throws if there is none, so the index returned is
// valid. It belongs to the grid's model and should be used straight away, not kept.
QModelIndex fieldTile(Journey& user, const QString& title) {
  const QAbstractItemModel* tiles = fieldGrid(user)->model();
  for (int row = 0; row < tiles->rowCount(); ++row) {
    if (tiles->index(row, 0).data().toString() == title) return tiles->index(row, 0);
  }
  throw JourneyStuck("no field tile " + title.toStdString());
}

void clickFieldTile(Journey& user, const QString& title) {
  // visualRect is given in viewport coordinates, so the click is sent to the viewport and not to
  // the grid.
  user.click(fieldGrid(user)->viewport(), fieldGrid(user)->visualRect(fieldTile(user, title)).center());
}

// Only presses the keys. With unsaved changes a question comes first, so callers answer it if need
// be and then wait for the program to end.
void quit(Journey& user) {
  user.key(Qt::Key_Q, Qt::ControlModifier);
}

}  // namespace kestrova::runner::journeys
