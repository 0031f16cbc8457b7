#pragma once

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>

// Driving the real dialogs as a user does: the modal dialog that is open, its buttons pressed
// with the mouse, and the task that waits for the answer.
namespace kestrova::ui::testing {

// The modal dialog open now with that key, once it is there (5 seconds at most); null and a
// failure of the test when none opens.
inline QDialog* modalDialog(const QString& key) {
  const auto open = [&key]() -> QDialog* {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->objectName() == key ? dialog : nullptr;
  };
  if (!QTest::qWaitFor([&open] { return open() != nullptr; })) {
    ADD_FAILURE() << "no dialog " << key.toStdString();
    return nullptr;
  }
  return open();
}

// Clicks the shown button with that label.
inline void press(QDialog* dialog, const QString& label) {
  if (!dialog) return;
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == label && button->isVisible()) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  }
  ADD_FAILURE() << "no button " << label.toStdString();
}

// Types into the dialog's field with that key, after clearing it.
inline void type(QDialog* dialog, const QString& field, const QString& text) {
  auto* edit = dialog ? dialog->findChild<QLineEdit*>(field) : nullptr;
  if (!edit) {
    ADD_FAILURE() << "no field " << field.toStdString();
    return;
  }
  edit->clear();
  QTest::keyClicks(edit, text);
}

// A task started now whose end the test waits for with a time limit, so that an answer that
// never arrives fails the test instead of hanging it.
template <typename T>
class Awaited {
 public:
  explicit Awaited(QCoro::Task<T> task) {
    QCoro::connect(std::move(task), &context_, [result = result_](T value) { result->emplace(std::move(value)); });
  }

  // Whether the task ended within the time, turning the event loop meanwhile.
  bool endsWithin(int milliseconds = 5000) {
    return QTest::qWaitFor([this] { return result_->has_value(); }, milliseconds);
  }
  const T& value() const { return result_->value(); }

 private:
  QObject context_;
  std::shared_ptr<std::optional<T>> result_ = std::make_shared<std::optional<T>>();
};

template <>
class Awaited<void> {
 public:
  explicit Awaited(QCoro::Task<void> task) {
    QCoro::connect(std::move(task), &context_, [ended = ended_] { *ended = true; });
  }

  bool endsWithin(int milliseconds = 5000) {
    return QTest::qWaitFor([this] { return *ended_; }, milliseconds);
  }

 private:
  QObject context_;
  std::shared_ptr<bool> ended_ = std::make_shared<bool>(false);
};

}  // namespace kestrova::ui::testing
