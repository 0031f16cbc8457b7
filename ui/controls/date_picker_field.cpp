#include "ui/controls/date_picker_field.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/choice_dropdown.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int boxRadius = 12;
constexpr int markSize = 18;

// A calendar page: a rounded frame, a line under its head and two rings on top.
void drawCalendarMark(QPainter& painter, const QRectF& area, const QColor& color) {
  QPen pen(color, 1.6);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const QRectF page = area.adjusted(1.5, 3, -1.5, -1.5);
  painter.drawRoundedRect(page, 2.5, 2.5);
  const double head = page.top() + page.height() * 0.3;
  painter.drawLine(QPointF(page.left(), head), QPointF(page.right(), head));
  for (const double x : {page.left() + page.width() * 0.3, page.right() - page.width() * 0.3}) {
    painter.drawLine(QPointF(x, area.top() + 1), QPointF(x, page.top() + 2));
  }
}

// A typed day, as the field shows days (the month and day may go without their leading zero),
// when it lies between `first` and `last`.
QDate typedDate(const QString& text, QDate first, QDate last) {
  const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-M-d"));
  return date.isValid() && date >= first && date <= last ? date : QDate();
}

// Keys that move through the calendar work from the date line too: Page Up and Page Down by a
// month, Up and Down by a week. Left and Right stay with the text.
class CalendarKeysFromText : public QObject {
 public:
  CalendarKeysFromText(QLineEdit& text, QCalendarWidget& calendar) : QObject(&text), calendar_(calendar) {
    text.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_PageUp && key != Qt::Key_PageDown && key != Qt::Key_Up && key != Qt::Key_Down) return false;
    QKeyEvent forwarded(QEvent::KeyPress, key, static_cast<QKeyEvent*>(event)->modifiers());
    QCoreApplication::sendEvent(calendar_.findChild<QAbstractItemView*>(), &forwarded);
    return true;
  }

 private:
  QCalendarWidget& calendar_;
};

// Below the field, or above it when the screen ends first, inside the screen.
void placeBeside(QDialog& dialog, const QWidget& field) {
  dialog.adjustSize();
  const QSize size = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
  const QRect around(field.mapToGlobal(QPoint(0, 0)), field.size());
  const QScreen* screen = field.screen();
  const QRect room = screen ? screen->availableGeometry() : QRect(around.topLeft(), size);
  QPoint at(around.left(), around.bottom() + Spacing::xs);
  if (at.y() + size.height() > room.bottom()) at.setY(around.top() - Spacing::xs - size.height());
  at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
  at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - size.height())));
  dialog.move(at);
}

}  // namespace

DateFieldBox::DateFieldBox(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DateFieldBox::sizeHint() const {
  const int height = std::max(36, fontMetrics().height() + 2 * Spacing::sm + 2);
  const int width = fontMetrics().horizontalAdvance(text()) + 2 * Spacing::md + Spacing::sm + markSize;
  return {std::max(width, 140), height};
}

QSize DateFieldBox::minimumSizeHint() const {
  return {2 * Spacing::md + markSize, sizeHint().height()};
}

void DateFieldBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colors = palette();
  const bool enabled = isEnabled();
  const bool focused = hasFocus();
  const bool hovered = enabled && underMouse();
  const double border = focused ? 2 : 1;
  const QRectF frame = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QColor edge = colors.color(QPalette::Dark);
  if (hovered) edge = colors.color(QPalette::Text);
  if (focused) edge = colors.color(QPalette::Highlight);
  if (!enabled) edge = colors.color(QPalette::Mid);
  painter.setPen(QPen(edge, border));
  painter.setBrush(colors.color(enabled ? QPalette::Base : QPalette::AlternateBase));
  painter.drawRoundedRect(frame, boxRadius, boxRadius);

  const QRect mark(width() - Spacing::md - markSize, (height() - markSize) / 2, markSize, markSize);
  drawCalendarMark(painter, mark,
                   colors.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::PlaceholderText));
  const QRect textArea = rect().adjusted(Spacing::md, 0, -(width() - mark.left() + Spacing::sm), 0);
  painter.setPen(colors.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
}

void DateFieldBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

DatePickerField::DatePickerField(Options options, QWidget* parent) : QWidget(parent), box_(new DateFieldBox(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xs);
  auto* caption = plainLabel(options.label, this);
  caption->setProperty("textRole", "label");
  caption->setBuddy(box_);
  column->addWidget(caption);
  column->addWidget(box_);
  box_->setObjectName(options.key);
  box_->setAccessibleName(options.label);
  box_->setEnabled(options.enabled);
  setValueText(options.valueText);
  connect(box_, &QAbstractButton::clicked, this, [onTap = std::move(options.onTap)] {
    if (onTap) onTap();
  });
}

void DatePickerField::setValueText(const QString& text) {
  if (text == box_->text()) return;
  box_->setText(text);
  box_->setAccessibleDescription(text);
  box_->updateGeometry();
}

QDialog* openDatePicker(QWidget* parent, QDate initial, QDate first, QDate last, std::function<void(QDate)> onPicked) {
  // The field that opened it has the focus: the picker stands beside it.
  QWidget* focused = QApplication::focusWidget();
  QWidget* const field = focused && parent && (focused == parent || parent->isAncestorOf(focused)) ? focused : parent;
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("date-picker-dialog"));
  dialog->setWindowTitle(QStringLiteral("Select date"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(dialog);
  auto* typed = new QLineEdit(initial.toString(Qt::ISODate), dialog);
  typed->setObjectName(QStringLiteral("date-picker-text"));
  typed->setAccessibleName(QStringLiteral("Date"));
  typed->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
  layout->addWidget(labeledField(QStringLiteral("Date"), typed, dialog));
  auto* calendar = new QCalendarWidget(dialog);
  calendar->setObjectName(QStringLiteral("date-picker-calendar"));
  calendar->setAccessibleName(QStringLiteral("Calendar"));
  calendar->setDateRange(first, last);
  calendar->setSelectedDate(initial);
  calendar->setGridVisible(false);
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  // The month and year buttons sit on the highlight colour of the navigation bar.
  calendar->setStyleSheet(QStringLiteral("QCalendarWidget QToolButton { color: palette(highlighted-text); }"));
  for (const auto& [key, name] :
       {std::pair{"qt_calendar_prevmonth", "Previous month"}, std::pair{"qt_calendar_nextmonth", "Next month"},
        std::pair{"qt_calendar_monthbutton", "Month"}, std::pair{"qt_calendar_yearbutton", "Year"}}) {
    if (auto* button = calendar->findChild<QToolButton*>(QString::fromUtf8(key))) {
      button->setAccessibleName(QString::fromUtf8(name));
      if (button->text().isEmpty()) button->setToolTip(QString::fromUtf8(name));
    }
  }
  layout->addWidget(calendar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setProperty("variant", "filled");
  layout->addWidget(buttons);
  // A typed date moves the calendar to it; text that is no date in range cannot be confirmed.
  QObject::connect(typed, &QLineEdit::textEdited, calendar, [calendar, ok, first, last](const QString& text) {
    const QDate date = typedDate(text, first, last);
    ok->setEnabled(date.isValid());
    if (date.isValid()) calendar->setSelectedDate(date);
  });
  QObject::connect(calendar, &QCalendarWidget::selectionChanged, typed, [calendar, typed, ok, first, last] {
    if (typedDate(typed->text(), first, last) == calendar->selectedDate()) return;
    typed->setText(calendar->selectedDate().toString(Qt::ISODate));
    ok->setEnabled(true);
  });
  new CalendarKeysFromText(*typed, *calendar);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
  QObject::connect(dialog, &QDialog::accepted, dialog, [calendar, onPicked = std::move(onPicked)] {
    if (onPicked) onPicked(calendar->selectedDate());
  });
  if (field) placeBeside(*dialog, *field);
  dialog->open();
  typed->setFocus();
  typed->selectAll();
  return dialog;
}

QDate calendarDay(const engine::DateTime& date) {
  const engine::civil::Date day = date.calendarDate();
  return {static_cast<int>(day.year), static_cast<int>(day.month), static_cast<int>(day.day)};
}

}  // namespace kestrova::ui
