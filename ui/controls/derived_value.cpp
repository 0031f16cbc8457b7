/*
 * Stacks a caption, a selectable value and an error note in a column of fixed width. The note
 * label itself holds the note's state: hidden means there is none. The constructor passes its note
 * through setNote, so a first note is announced the same way as a later one.
 */
#include "ui/controls/derived_value.h"

#include <QAccessible>
#include <QVBoxLayout>

#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

DerivedValue::DerivedValue(int width, const QString& label, const QString& value, const std::optional<QString>& note,
                           QWidget* parent)
    : QWidget(parent), value_(plainLabel(value, this)), note_(plainLabel(this)) {
  setFixedWidth(width);
  setAccessibleName(label);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xs);
  auto* caption = plainLabel(label, this);
  caption->setProperty("textRole", "small");
  column->addWidget(caption);
  value_->setAccessibleName(label);
  value_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(value_);
  note_->setProperty("textRole", "error");
  note_->setWordWrap(true);
  // setNote returns early when no note is given, so the hiding is done here; otherwise the empty
  // label would show with its parent and read as a note.
  note_->hide();
  column->addWidget(note_);
  setNote(note);
}

void DerivedValue::setValue(const QString& value) {
  if (value != value_->text()) value_->setText(value);
}

std::optional<QString> DerivedValue::note() const {
  // isHidden rather than isVisible: a note set before the window is shown counts too.
  return note_->isHidden() ? std::nullopt : std::optional(note_->text());
}

void DerivedValue::setNote(const std::optional<QString>& note) {
  // Setting the same note again must not announce it a second time.
  if (note == this->note()) return;
  note_->setText(note.value_or(QString()));
  note_->setVisible(note.has_value());
  if (note) {
    // A live region: the note is read out as it appears or changes.
    QAccessibleEvent alert(note_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
}

}  // namespace kestrova::ui
