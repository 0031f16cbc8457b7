#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace kestrova::ui {

inline constexpr const char* planItemEditorDialogKey = "plan-item-editor-dialog";

// "Add Income" for a new item; "Edit Expense: Rent" for the expense named Rent.
QString planItemEditorTitle(const QString& itemLabel, const std::optional<QString>& itemName);

// Shows `form` as the body of a modal dialog over `parent`'s window: a title row with a "Close"
// button, then the form in a scrolling area, the dialog at most 920 wide and 85 % of the window
// tall. Escape and "Close" close it and drop whatever the form holds; a click outside does
// nothing. The form goes with the dialog. The task ends when the dialog has closed.
QCoro::Task<> showPlanItemEditorDialog(QWidget* parent, QWidget* form, const QString& itemLabel,
                                       const std::optional<QString>& itemName = std::nullopt);

// Closes the item editor dialog that shows `form`, as the form's host does after a save or a
// cancel; nothing when the form is shown in none.
void closePlanItemEditorDialog(QWidget* form);

// The item editor dialog that shows `widget`, or null.
QDialog* planItemEditorDialogOf(QWidget* widget);

}  // namespace kestrova::ui
