#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "engine/plan/financial_plan.h"
#include "runner/journeys/journey.h"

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
// Quits with Ctrl+Q.
void quit(Journey& user);

}  // namespace kestrova::runner::journeys
