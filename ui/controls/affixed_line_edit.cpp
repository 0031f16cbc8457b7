/*
 * Stacks a caption, a line edit and a help line, and draws a fixed text over one end of the edit.
 * That affix is a child of the edit and sits in no layout, so its position and the edit's text
 * margins are worked out by hand in placeAffix. It runs once at construction and again after
 * events that can change sizes or fonts.
 */
#include "ui/controls/affixed_line_edit.h"

#include <QEvent>
#include <QVBoxLayout>

#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

AffixedLineEdit::AffixedLineEdit(const QString& label, const QString& affix, Side side, QWidget* parent)
    : QWidget(parent),
      label_(plainLabel(label, this)),
      edit_(new QLineEdit(this)),
      affix_(plainLabel(affix, edit_)),
      help_(plainLabel(this)),
      side_(side) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::xs);
  label_->setProperty("textRole", "label");
  label_->setVisible(!label.isEmpty());
  label_->setBuddy(edit_);
  help_->setProperty("textRole", "small");
  help_->setWordWrap(true);
  help_->setVisible(false);
  affix_->setProperty("affix", true);
  // Clicks on the affix reach the edit beneath it, so they still place the cursor.
  affix_->setAttribute(Qt::WA_TransparentForMouseEvents);
  edit_->setAlignment(side == Side::prefix ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
  column->addWidget(label_);
  column->addWidget(edit_);
  column->addWidget(help_);
  placeAffix();
}

void AffixedLineEdit::setLabel(const QString& label) {
  label_->setText(label);
  label_->setVisible(!label.isEmpty());
}

void AffixedLineEdit::setHelpText(const QString& text) {
  help_->setText(text);
  help_->setVisible(!text.isEmpty());
}

bool AffixedLineEdit::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest ||
      event->type() == QEvent::StyleChange || event->type() == QEvent::Show) {
    placeAffix();
  }
  return handled;
}

void AffixedLineEdit::placeAffix() {
  affix_->adjustSize();
  const int inset = Spacing::md;
  const int width = affix_->sizeHint().width();
  // Centres the label: an edit 32 high with a label 18 high gives y = 7.
  const int y = (edit_->height() - affix_->sizeHint().height()) / 2;
  if (side_ == Side::prefix) {
    affix_->move(inset, y);
    edit_->setTextMargins(width + Spacing::xs, 0, 0, 0);
  } else {
    // Depends on the edit's current width, so a suffix has to be placed again after each resize.
    affix_->move(edit_->width() - inset - width, y);
    edit_->setTextMargins(0, 0, width + Spacing::xs, 0);
  }
}

}  // namespace kestrova::ui
