#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QWidget>
#include <functional>

#include "engine/base/date_time.h"

namespace kestrova::ui {

// The box of a date field: the date's text and a calendar mark, drawn as a text field, with the
// text field's hovered and focused looks. Clicking it, Space or Enter activate it.
class DateFieldBox : public QAbstractButton {
 public:
  explicit DateFieldBox(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// A read-only date field: its label over the box, which shows a date text and calls `onTap`
// when activated; the owner opens whatever picker it chooses. For assistive technology the box
// is one button named by the label, with the date text as its description.
class DatePickerField : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QString key;
    QString label;
    QString valueText;
    bool enabled = true;
    std::function<void()> onTap;
  };

  explicit DatePickerField(Options options, QWidget* parent = nullptr);

  void setValueText(const QString& text);
  QString valueText() const { return box_->text(); }
  DateFieldBox* box() const { return box_; }

 private:
  DateFieldBox* box_;
};

// A calendar in a modal dialog, opened without blocking: `onPicked` gets the chosen day when the
// user confirms (OK, Enter or a double click) and nothing happens on Cancel or Escape. The
// dialog is a child of `parent` and goes with it.
QDialog* openDatePicker(QWidget* parent, QDate initial, QDate first, QDate last, std::function<void(QDate)> onPicked);

// The calendar day a picker shows for `date`.
QDate calendarDay(const engine::DateTime& date);

}  // namespace kestrova::ui
