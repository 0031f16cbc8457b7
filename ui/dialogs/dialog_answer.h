#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

namespace kestrova::ui {

// Reads a dialog's answer the moment it finishes, from its result code and its fields; none
// for no answer (cancelled, dismissed).
template <typename Answer>
using DialogAnswerReader = std::function<std::optional<Answer>(int result)>;

// The field's text without surrounding white space, when the dialog was accepted.
DialogAnswerReader<QString> acceptedTrimmedText(const QLineEdit* field);

namespace detail {

// Awaits the end of a dialog: its finish, or its destruction without one (its parent closed).
// The waiting coroutine resumes on a later turn of the event loop, never inside the dialog's
// close or destruction. Awaiting the dialog's own queued `finished` would never resume once the
// dialog is deleted on close, since a deleted receiver drops its queued calls.
class DialogEnd {
 public:
  // Opens the dialog window-modal. `onFinished` runs as it finishes, while its fields can still
  // be read; the dialog is deleted after.
  DialogEnd(QDialog* dialog, std::function<void(int result)> onFinished);

  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> waiting) noexcept;
  void await_resume() const noexcept {}

 private:
  struct State;
  std::shared_ptr<State> state_;
};

template <typename Answer>
std::function<void(int)> storeAnswer(std::shared_ptr<std::optional<Answer>> answer, DialogAnswerReader<Answer> read) {
  return [answer = std::move(answer), read = std::move(read)](int result) { *answer = read(result); };
}

}  // namespace detail

// Opens the dialog over its parent and answers what `read` takes from it as it finishes; none
// when the dialog goes without finishing. The dialog is deleted once it finished.
template <typename Answer>
QCoro::Task<std::optional<Answer>> askDialog(QDialog* dialog, DialogAnswerReader<Answer> read) {
  const auto answer = std::make_shared<std::optional<Answer>>();
  detail::DialogEnd end(dialog, detail::storeAnswer(answer, std::move(read)));
  co_await end;
  co_return *answer;
}

}  // namespace kestrova::ui
