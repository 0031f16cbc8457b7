#include "ui/controls/choice_dropdown.h"

#include <QLabel>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include "ui/controls/dropdown_list_placement.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

ElidingComboBox::ElidingComboBox(const QString& label, QWidget* parent) : QComboBox(parent) {
  setAccessibleName(label);
  // A scrolling list under the field rather than a menu over it, which may run off the window.
  setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

void ElidingComboBox::showPopup() {
  QComboBox::showPopup();
  fitOpenDropdownList(*this, menuMaxHeight_);
}

void ElidingComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, text.width());
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  // The platform style's own focus mark is a faint line; the text fields' ring is plain to see.
  if (hasFocus()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
  }
}

QWidget* labeledField(const QString& label, QWidget* field, QWidget* parent) {
  auto* column = new QWidget(parent);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Spacing::xs);
  auto* caption = plainLabel(label, column);
  caption->setProperty("textRole", "label");
  caption->setBuddy(field);
  field->setParent(column);
  layout->addWidget(caption);
  layout->addWidget(field);
  return column;
}

}  // namespace kestrova::ui
