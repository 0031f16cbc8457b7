/*
 * Ties a line edit to a text controller in both directions. What the user types goes to the
 * controller, and a text set on the controller by other code comes back into the edit.
 */
#include "ui/editors/form_text_field.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "ui/controls/text_controller.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

FormTextField::FormTextField(TextController* controller, const Options& options, QWidget* parent)
    : QWidget(parent), controller_(controller), edit_(new QLineEdit(controller->text(), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xs);
  auto* label = plainLabel(options.label, this);
  label->setProperty("textRole", "label");
  label->setBuddy(edit_);
  edit_->setObjectName(options.key);
  edit_->setAccessibleName(options.label);
  if (options.digitsOnly) {
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
    edit_->setInputMethodHints(Qt::ImhDigitsOnly);
  }
  column->addWidget(label);
  column->addWidget(edit_);
  // textEdited fires for user input only, not for setText, so the update below cannot loop back
  // here.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (controller_) controller_->setText(text);
  });
  connect(controller, &TextController::textChanged, this, [this](const QString& text) {
    // After typing, the controller's echo already matches; setting it again would move the cursor
    // to the end.
    if (edit_->text() != text) edit_->setText(text);
  });
}

}  // namespace kestrova::ui
