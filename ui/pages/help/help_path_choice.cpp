/*
 * Builds and paints a card that works as one checkable button, whose checked state means that its
 * path is open. A click doesn't change that state by itself: the owner hears the click, updates
 * the help state and calls back to set the selection, which also turns the chevron and repaints.
 */
#include "ui/pages/help/help_path_choice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/controls/icon_glyph.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int choiceCornerRadius = 16;

}  // namespace

HelpPathChoice::HelpPathChoice(const QString& key, IconName iconName, const QString& title, const QString& description,
                               QWidget* parent)
    : ClickableArea(parent, choiceCornerRadius) {
  setObjectName(key);
  setAccessibleName(title);
  setAccessibleDescription(description);
  // Checked stands for open: the toggle itself is the page's, through the help state.
  setCheckable(true);
  // Keeps Qt from unchecking sibling cards on its own, so both may be closed.
  setAutoExclusive(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::lg, Spacing::lg, Spacing::lg, Spacing::lg);
  row->setSpacing(Spacing::md);
  auto* glyph = new IconGlyph(iconName, 24, this);
  glyph->setColorRole(QPalette::Highlight);
  row->addWidget(glyph, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Spacing::xs);
  QLabel* titleLabel = plainLabel(title, this);
  titleLabel->setProperty("weight", "semibold");
  titleLabel->setWordWrap(true);
  QLabel* descriptionLabel = plainLabel(description, this);
  descriptionLabel->setProperty("textRole", "muted");
  descriptionLabel->setWordWrap(true);
  texts->addWidget(titleLabel);
  texts->addWidget(descriptionLabel);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  chevron_ = new IconGlyph(IconName::chevronDown, 20, this);
  row->addWidget(chevron_, 0, Qt::AlignTop);
}

void HelpPathChoice::nextCheckState() {
  // A press toggles the help state, which sets the selection; the press itself changes nothing.
}

// The one way the checked state changes here, since a click leaves it alone. Repeating the same
// value is harmless.
void HelpPathChoice::setSelected(bool selected) {
  setChecked(selected);
  chevron_->setIconName(selected ? IconName::chevronUp : IconName::chevronDown);
  update();
}

// Draws the card first and then lets the base class paint over it.
void HelpPathChoice::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool selected = isChecked();
  const QColor primary = palette().color(QPalette::Highlight);
  QColor fill = primary;
  fill.setAlphaF(0.12);
  painter.setPen(selected ? QPen(primary, 1.5) : QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(selected ? fill : palette().color(QPalette::Base));
  // The inset of 1 leaves room for the outline: half of the 1.5 pen, 0.75, falls outside the path.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), choiceCornerRadius, choiceCornerRadius);
  // Ended before the base class paints, because a widget takes one active painter at a time.
  painter.end();
  ClickableArea::paintEvent(event);
}

}  // namespace kestrova::ui
