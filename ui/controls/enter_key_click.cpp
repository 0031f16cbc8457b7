/*
 * Turns a plain Enter or Return press on a button into a click by filtering its events.
 */
#include "ui/controls/enter_key_click.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace kestrova::ui {
namespace {

class EnterKeyClick : public QObject {
 public:
  // The button is the filter's parent, so it deletes the filter and no caller has to keep it.
  explicit EnterKeyClick(QAbstractButton& button) : QObject(&button), button_(button) {
    button.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &button_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that one is allowed; ignoring auto-repeat
    // makes a held key click once.
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) return false;
    button_.click();
    return true;
  }

 private:
  QAbstractButton& button_;
};

}  // namespace

void clickOnEnter(QAbstractButton& button) {
  new EnterKeyClick(button);
}

}  // namespace kestrova::ui
