#pragma once

#include <QComboBox>
#include <QLabel>
#include <QModelIndex>
#include <QPushButton>
#include <QString>

#include "engine/plan/financial_plan.h"
#include "runner/journeys/journey.h"
#include "ui/results/picker_tile_grid.h"

// Steps that many journeys take, written once.
namespace kestrova::runner::journeys {

// Creates a plan named `name` through New Plan in the sidebar; the new plan opens.
void createPlan(Journey& user, const QString& name);
// The sidebar's name of the plan called `name` (with its default star, if it has one).
QLabel* planTile(Journey& user, const QString& name);
// Whether the sidebar lists the plan called `name` now.
bool listsPlan(Journey& user, const QString& name);
// Opens the actions menu of the plan whose sidebar tile shows `name` and chooses `action`.
void choosePlanAction(Journey& user, const QString& name, const QString& action);
// Renames the open plan's draft to `name`, as the plan's editor will: the plan then has unsaved
// changes. (No screen edits a plan yet.)
void editDraftName(Journey& user, const QString& name);
// The open plan's draft as the app holds it now.
engine::FinancialPlanPtr openDraft(Journey& user);
// Whether the open plan has unsaved changes.
bool openPlanIsDirty(Journey& user);
// Waits for the Dashboard to show, as a user sees a move there end. A move that saves the plan
// on its way out ends only once the save is on disk; the sidebar shows the saved name before.
void dashboardShows(Journey& user);
// Answers the question on top with the button labelled `button`.
void answer(Journey& user, const QString& title, const QString& button);
// Imports the example household of two with three plans through the File menu, as a user
// restores a backup.
void importExampleHousehold(Journey& user);
// Opens the drop-down and clicks the entry that reads `item`, as a user picks it.
void chooseInDropdown(Journey& user, QComboBox* dropdown, const QString& item);
// The item dialog's "Save" of the form `form`, which stays disabled until something changed.
QPushButton* saveButton(Journey& user, const QString& form);
// Fills the item dialog's "Name" and amount, checking that "Save" waits for a change.
void fillItem(Journey& user, const QString& form, const QString& amountLabel, const QString& name,
              const QString& amount);
// Saves the item dialog and waits for it to close with `message`.
void saveItem(Journey& user, const QString& message);
// Adds an income of `amount` every other week to the open plan on its Income & Expenses tab,
// through the item dialog.
void addIncome(Journey& user, const QString& name, const QString& amount);
// Clicks the line edit with that key in the window on top and types `text` over what it holds.
void fill(Journey& user, const char* key, const QString& text);
// Settings, from the plan's prompt for its users: Ohio, Dale and Pat, both born in 1964.
void enterOhioCouple(Journey& user);
// The text of the projection table's cell in the column headed `header` and the row of `year`,
// once the table has that row; empty when the table leaves the column out (it shows no column
// that holds no value in any year).
QString tableCell(Journey& user, const QString& header, int year);
// An amount to the nearest dollar as the table writes it: "$84,580", "-$18,000".
QString dollars(double amount);
// Runs the open plan's simulation from its Simulation tab, waits for its result and expects every
// run to have come to its end (none failed with an error) and the verdict to read the circle's
// rate and run count.
void simulateEveryRunToItsEnd(Journey& user);
// The open column picker's grid of projection fields, its tile titled `title`, and a click on
// that tile.
ui::PickerTileGrid* fieldGrid(Journey& user);
QModelIndex fieldTile(Journey& user, const QString& title);
void clickFieldTile(Journey& user, const QString& title);
// Quits with Ctrl+Q.
void quit(Journey& user);

}  // namespace kestrova::runner::journeys
