/*
 * Opens a dialog and wakes the coroutine that waits for its end. The dialog's finished and
 * destroyed signals both lead to State::end, which acts only once. The state is shared with both
 * connections, so it does not depend on whether the DialogEnd or the dialog goes first.
 */
#include "ui/dialogs/dialog_answer.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace kestrova::ui {

DialogAnswerReader<QString> acceptedTrimmedText(const QLineEdit* field) {
  return [field](int result) -> std::optional<QString> {
    if (result != QDialog::Accepted) return std::nullopt;
    return field->text().trimmed();
  };
}

namespace detail {

struct DialogEnd::State {
  bool ended = false;
  std::coroutine_handle<> waiting;

  void end() {
    if (ended) return;
    ended = true;
    if (!waiting) return;
    // The application object is the receiver, so the queued resume is not lost when the dialog is
    // deleted.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [resume = waiting] { resume.resume(); }, Qt::QueuedConnection);
  }
};

DialogEnd::DialogEnd(QDialog* dialog, std::function<void(int result)> onFinished) : state_(std::make_shared<State>()) {
  if (!dialog) {
    // With no dialog, await_ready is true and the awaiting code goes on at once, with no answer
    // stored.
    state_->ended = true;
    return;
  }
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [state = state_, onFinished = std::move(onFinished), dialog](int result) {
                     if (state->ended) return;
                     if (onFinished) onFinished(result);
                     dialog->deleteLater();
                     state->end();
                   });
  QObject::connect(dialog, &QObject::destroyed, [state = state_] { state->end(); });
  dialog->open();
}

bool DialogEnd::await_ready() const noexcept {
  return state_->ended;
}

void DialogEnd::await_suspend(std::coroutine_handle<> waiting) noexcept {
  state_->waiting = waiting;
}

}  // namespace detail
}  // namespace kestrova::ui
