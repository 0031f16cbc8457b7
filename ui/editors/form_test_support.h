/*
 * Gives form tests a small fixed plan and household, and helpers that find a control by its object
 * name and work it through the widget itself. Most helpers report a missing control as a test
 * failure and then return null or an empty value, so a test goes on instead of crashing inside the
 * helper. Because input arrives as key events and drop-down choices, the form's own signal
 * handling runs as it does in use.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/text_controller.h"

// Driving an item form as a user does: typing into its fields by key, choosing in its
// drop-downs, pressing "Save".
namespace kestrova::ui::testing {

// The plan runs from January 1, 2025 to December 31, 2065, so dates a test expects to resolve have
// to fall in that span.
inline engine::FinancialPlanPtr planFrom2025(std::vector<engine::IncomePtr> incomes = {},
                                             std::vector<engine::ExpensePtr> expenses = {}) {
  engine::FinancialPlan plan = engine::FinancialPlan::empty("plan-1", "Plan", engine::DateTime::utc(2025, 1, 1),
                                                            engine::DateTime::utc(2065, 12, 31));
  plan.incomes = std::move(incomes);
  plan.expenses = std::move(expenses);
  return std::make_shared<const engine::FinancialPlan>(std::move(plan));
}

// Sam (primary, born March 1970) and, for two, Alex (born 1972).
inline std::shared_ptr<const engine::UserAccountContext> householdOf(int members) {
  engine::UserAccountContext household{.users = {{.id = "sam", .name = "Sam", .birthYear = 1970, .birthMonth = 3}},
                                       .primaryUserId = "sam"};
  // Any count above one gives the same two members, and Sam stays the primary user.
  if (members > 1) household.users.push_back({.id = "alex", .name = "Alex", .birthYear = 1972, .birthMonth = 8});
  return std::make_shared<const engine::UserAccountContext>(std::move(household));
}

// Returns null after recording the failure, so callers must check before using the field.
inline QLineEdit* fieldOf(const QWidget& form, const char* key) {
  auto* edit = form.findChild<QLineEdit*>(QString::fromUtf8(key));
  if (!edit) ADD_FAILURE() << "no field " << key;
  return edit;
}

// The plain number a money field holds ("4333.33"), whatever its display shows.
inline QString moneyText(const QWidget& form, const char* key) {
  QLineEdit* edit = fieldOf(form, key);
  // Relies on the line edit being a direct child of its MoneyTextField; another widget in between
  // would make the cast fail.
  auto* field = edit ? qobject_cast<MoneyTextField*>(edit->parentWidget()) : nullptr;
  if (!field) {
    ADD_FAILURE() << "no money field " << key;
    return {};
  }
  return field->controller()->text();
}

// Replaces the field's text as typing does, key by key.
inline void retype(const QWidget& form, const char* key, const QString& text) {
  QLineEdit* edit = fieldOf(form, key);
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
  // Typing an empty text sends no keys at all, so the selection is deleted first; that way
  // retyping "" empties the field.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

// T must be the exact value type of the drop-down, since the lookup casts to ChoiceDropdown<T>; a
// wrong type is reported as a missing drop-down.
template <typename T>
void choose(const QWidget& form, const char* key, const T& value) {
  auto* dropdown = form.findChild<ChoiceDropdown<T>*>(QString::fromUtf8(key));
  if (!dropdown) {
    ADD_FAILURE() << "no drop-down " << key;
    return;
  }
  for (size_t i = 0; i < dropdown->entries().size(); ++i) {
    if (dropdown->entries()[i].value == value) {
      dropdown->choose(static_cast<int>(i));
      return;
    }
  }
  ADD_FAILURE() << "no such entry in " << key;
}

// Unlike the other lookups this records no failure: a missing drop-down looks the same as one
// without a value.
template <typename T>
std::optional<T> chosen(const QWidget& form, const char* key) {
  auto* dropdown = form.findChild<ChoiceDropdown<T>*>(QString::fromUtf8(key));
  return dropdown ? dropdown->value() : std::nullopt;
}

inline QPushButton* buttonOf(const QWidget& form, const QString& key) {
  auto* button = form.findChild<QPushButton*>(key);
  if (!button) ADD_FAILURE() << "no button " << key.toStdString();
  return button;
}

}  // namespace kestrova::ui::testing
