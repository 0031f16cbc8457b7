/*
 * Keeps two texts in step: the plain amount in the controller and the grouped one in the line
 * edit. Typing runs through onUserEdit into the controller and then to onChanged; a change from
 * outside runs through onControllerChanged and only redraws. writingController_ is set around the
 * field's own writes, so their textChanged is not taken for an outside change. Focus events switch
 * between the editing and the resting form.
 */
#include "ui/controls/money_text_field.h"

#include <QEvent>
#include <algorithm>

#include "app/shaping/formatting.h"
#include "ui/controls/money_input_text.h"

namespace kestrova::ui {

// The base class is built before options_, so the label is read before options is moved from.
MoneyTextField::MoneyTextField(TextController* controller, Options options, QWidget* parent)
    : AffixedLineEdit(options.label, QStringLiteral("$"), Side::prefix, parent), options_(std::move(options)) {
  lineEdit()->setEnabled(options_.enabled);
  lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  lineEdit()->installEventFilter(this);
  // textEdited is emitted for user edits but not for setText, so rewriting the display cannot call
  // onUserEdit again.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { onUserEdit(); });
  connect(lineEdit(), &QLineEdit::returnPressed, this, [this] {
    if (options_.onSubmitted && controller_) options_.onSubmitted(controller_->text());
  });
  setController(controller);
}

void MoneyTextField::setController(TextController* controller) {
  if (controller_) disconnect(controller_, nullptr, this, nullptr);
  controller_ = controller;
  if (controller_) connect(controller_, &TextController::textChanged, this, [this] { onControllerChanged(); });
  cleanControllerText();
  deriveDisplay();
  refreshHelpText();
}

void MoneyTextField::cleanControllerText() {
  if (!controller_) return;
  const QString clean = QString::fromStdString(app::parseMoneyInput(controller_->text().toStdString(), false));
  if (clean == controller_->text()) return;
  writingController_ = true;
  controller_->setText(clean);
  writingController_ = false;
}

void MoneyTextField::deriveDisplay() {
  const QString plain = controller_ ? controller_->text() : QString();
  setDisplayText(lineEdit()->hasFocus() ? moneyEditingText(plain) : moneyRestingText(plain));
}

void MoneyTextField::setDisplayText(const QString& text, std::optional<int> caret) {
  // setText clears the selection and undo history and moves the caret, so an unchanged text is
  // left alone unless a caret was asked for.
  if (lineEdit()->text() == text && !caret) return;
  lineEdit()->setText(text);
  const int size = static_cast<int>(text.size());
  lineEdit()->setCursorPosition(caret ? std::clamp(*caret, 0, size) : size);
}

void MoneyTextField::onUserEdit() {
  const QString display = lineEdit()->text();
  const int caret = lineEdit()->cursorPosition();
  // Counted before the display is rewritten, because setText loses the old caret.
  const int semantic = moneySemanticOffset(display, caret);
  const QString clean = QString::fromStdString(app::parseMoneyInput(display.toStdString(), false));
  const QString formatted = QString::fromStdString(app::formatMoneyInput(clean.toStdString()));
  if (formatted != display) setDisplayText(formatted, moneySelectionOffset(formatted, semantic));
  // When the edit only added something that cleaning drops, the plain text is the same and the
  // form hears nothing.
  if (controller_ && controller_->text() != clean) {
    writingController_ = true;
    controller_->setText(clean);
    writingController_ = false;
    // Called after the flag is cleared, so a different text the callback puts into the controller
    // is still shown.
    if (options_.onChanged) options_.onChanged(clean);
  }
  refreshHelpText();
}

void MoneyTextField::onControllerChanged() {
  if (writingController_) return;
  deriveDisplay();
  refreshHelpText();
}

void MoneyTextField::refreshHelpText() {
  if (options_.helpTextBuilder && controller_) {
    // An empty result falls through to the fixed help text.
    if (const auto help = options_.helpTextBuilder(controller_->text())) {
      setHelpText(*help);
      return;
    }
  }
  setHelpText(options_.helpText);
}

bool MoneyTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lineEdit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const bool focused = event->type() == QEvent::FocusIn;
    // Written back under the flag, so leaving the field does not call onChanged.
    if (!focused) cleanControllerText();
    // Derive from the coming focus state: the event is seen before the line edit takes it.
    const QString plain = controller_ ? controller_->text() : QString();
    setDisplayText(focused ? moneyEditingText(plain) : moneyRestingText(plain));
    if (options_.onFocusChange) options_.onFocusChange(focused);
  }
  return AffixedLineEdit::eventFilter(watched, event);
}

}  // namespace kestrova::ui
