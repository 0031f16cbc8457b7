/*
 * Builds labelled fields bound to a form's TextController and converts between amounts and their
 * text.
 */
#include "ui/pages/financials/account_form_fields.h"

#include <QLineEdit>
#include <cmath>

#include "app/plan/document_limits.h"
#include "engine/base/numbers.h"
#include "ui/controls/choice_dropdown.h"
#include "ui/controls/money_text_field.h"
#include "ui/controls/text_controller.h"

namespace kestrova::ui {

MoneyTextField* formMoneyField(TextController* controller, const QString& key, const QString& label, QWidget* parent) {
  auto* field = new MoneyTextField(controller, {.label = label}, parent);
  field->lineEdit()->setObjectName(key);
  field->lineEdit()->setAccessibleName(label);
  return field;
}

QWidget* formTextField(TextController* controller, const QString& key, const QString& label, QWidget* parent) {
  auto* edit = new QLineEdit(controller->text(), parent);
  edit->setObjectName(key);
  edit->setAccessibleName(label);
  edit->setMinimumWidth(220);
  // Within what a backup of the account may hold.
  edit->setMaxLength(static_cast<int>(app::documentlimits::maxNameCharacters));
  // textEdited reports the user's edits but not setText, so text coming from the controller is not
  // sent back to it. The comparison below skips equal text, as setText would move the cursor to
  // the end while the user types.
  QObject::connect(edit, &QLineEdit::textEdited, controller, &TextController::setText);
  QObject::connect(controller, &TextController::textChanged, edit, [edit](const QString& text) {
    if (edit->text() != text) edit->setText(text);
  });
  return labeledField(label, edit, parent);
}

QString wholeAmountText(double value) {
  // With no decimals, 7.6 becomes "8".
  return QString::fromStdString(engine::fixedText(value, 0));
}

std::optional<double> typedNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

double typedNumberOr(const QString& text, double fallback) {
  return typedNumber(text).value_or(fallback);
}

}  // namespace kestrova::ui
