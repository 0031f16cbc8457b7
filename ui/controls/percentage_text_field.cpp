/*
 * Keeps a line edit and a TextController holding the same normalized percentage text. Typing
 * enters through onUserEdit(), which normalizes the text, writes the controller and reports it; a
 * change of the controller enters through normalizeController(), which updates the line edit
 * without reporting. writingController_ marks the class's own writes, so they do not start a
 * second round.
 */
#include "ui/controls/percentage_text_field.h"

#include <QEvent>

#include "app/shaping/formatting.h"

namespace kestrova::ui {

PercentageTextField::PercentageTextField(TextController* controller, Options options, QWidget* parent)
    : AffixedLineEdit(options.label, QStringLiteral("%"), Side::suffix, parent), options_(std::move(options)) {
  setHelpText(options_.helpText);
  lineEdit()->setEnabled(options_.enabled);
  lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  lineEdit()->installEventFilter(this);
  // textEdited is emitted for the user's edits but not for setText, so text set by the program is
  // not reported as typed.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { onUserEdit(); });
  connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
    if (options_.onSubmitted) options_.onSubmitted(lineEdit()->text());
  });
  setController(controller);
}

QString PercentageTextField::normalized(const QString& text) const {
  return QString::fromStdString(app::normalizePercentageInput(text.toStdString(), options_.allowNegative));
}

void PercentageTextField::setController(TextController* controller) {
  // Cuts the old controller's connections to this field alone; other listeners keep theirs.
  if (controller_) disconnect(controller_, nullptr, this, nullptr);
  controller_ = controller;
  if (controller_) {
    connect(controller_, &TextController::textChanged, this, [this] {
      if (!writingController_) normalizeController();
    });
  }
  normalizeController();
}

void PercentageTextField::setAllowNegative(bool allowNegative) {
  options_.allowNegative = allowNegative;
  normalizeController();
}

void PercentageTextField::normalizeController() {
  if (!controller_) return;
  const QString text = normalized(controller_->text());
  if (text != controller_->text()) {
    writingController_ = true;
    controller_->setText(text);
    writingController_ = false;
  }
  if (lineEdit()->text() != text) lineEdit()->setText(text);
}

void PercentageTextField::onUserEdit() {
  const QString typed = lineEdit()->text();
  const QString text = normalized(typed);
  if (text != typed) {
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(static_cast<int>(text.size()));
  }
  if (controller_ && controller_->text() != text) {
    writingController_ = true;
    controller_->setText(text);
    writingController_ = false;
  }
  // Comes after the controller is written, so a listener that reads the controller finds the new
  // text.
  if (options_.onChanged) options_.onChanged(text);
}

bool PercentageTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && options_.onFocusChange &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // Runs before the line edit handles the event, which is still passed on below.
    options_.onFocusChange(event->type() == QEvent::FocusIn);
  }
  return AffixedLineEdit::eventFilter(watched, event);
}

}  // namespace kestrova::ui
