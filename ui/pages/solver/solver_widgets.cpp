/*
 * Holds the shared label helpers, the hand-placed box, the note and the selectable tile. The
 * helpers compare before they write, so that render code can pass the same state again and again
 * at little cost. A tile keeps its state in its options and its selected flag; the setters change
 * these and call refresh(), which brings icon, weight, accessible name and opacity in line, while
 * the colours are chosen at paint time.
 */
#include "ui/pages/solver/solver_widgets.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/controls/elided_label.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/one_accessible_node.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {

QLabel* roleLabel(const QString& text, const char* role, QWidget* parent) {
  QLabel* label = plainLabel(text, parent);
  if (role) label->setProperty("textRole", role);
  label->setWordWrap(true);
  return label;
}

void setLabelText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

void setShown(QWidget* widget, bool shown) {
  // isVisibleTo() the parent tells whether the widget itself is hidden. isVisible() would also be
  // false for a shown widget on a page that is not on screen, and the comparison would go wrong
  // there.
  if (widget->isVisibleTo(widget->parentWidget()) != shown) widget->setVisible(shown);
}

void ArrangedBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The callback is empty until the owner sets it, and calling an empty std::function throws.
  if (arrange) arrange(width());
}

SolverRuleNote::SolverRuleNote(const QString& title, const QString& body, QWidget* parent) : QFrame(parent) {
  setProperty("surface", "notice");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Spacing::md, Spacing::md, Spacing::md, Spacing::md);
  row->setSpacing(Spacing::md);
  auto* info = new IconGlyph(IconName::info, 20, this);
  info->setProperty("textRole", "muted");
  row->addWidget(info, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(Spacing::xs);
  title_ = roleLabel(title, nullptr, this);
  title_->setProperty("weight", "bold");
  body_ = roleLabel(body, nullptr, this);
  texts->addWidget(title_);
  texts->addWidget(body_);
  row->addLayout(texts, 1);
  setAccessibleName(title);
  setAccessibleDescription(body);
}

void SolverRuleNote::setTexts(const QString& title, const QString& body) {
  setLabelText(title_, title);
  setLabelText(body_, body);
  // The frame carries its own copy of both texts for screen readers, so it has to be updated along
  // with the labels.
  setAccessibleName(title);
  setAccessibleDescription(body);
}

ChoiceTile::ChoiceTile(Options options, QWidget* parent) : ClickableArea(parent, 12), options_(std::move(options)) {
  announceAsOneNode(*this);
  setObjectName(options_.key);
  auto* row = new QHBoxLayout(this);
  const int pad = options_.compact ? Spacing::sm : Spacing::md;
  row->setContentsMargins(pad + Spacing::xs, pad, pad + Spacing::xs, pad);
  row->setSpacing(Spacing::sm);
  icon_ = new IconGlyph(options_.icon, 20, this);
  row->addWidget(icon_, 0, options_.compact ? Qt::AlignVCenter : Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // A chip gets no description label, so description_ stays null and is tested before each use. A
  // description given to a chip is still part of its accessible name.
  if (options_.compact) {
    auto* title = new ElidedLabel(options_.title, this);
    title_ = title;
  } else {
    title_ = roleLabel(options_.title, nullptr, this);
    description_ = roleLabel(options_.description, "muted", this);
  }
  texts->addWidget(title_);
  if (description_) texts->addWidget(description_);
  row->addLayout(texts, 1);
  if (options_.compact) setFixedHeight(48);
  refresh();
}

void ChoiceTile::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  refresh();
}

void ChoiceTile::setDescription(const QString& description) {
  if (description == options_.description) return;
  // Stored even when there is no label for it, because refresh() builds the accessible name from
  // the options.
  options_.description = description;
  if (description_) setLabelText(description_, description);
  refresh();
}

void ChoiceTile::refresh() {
  icon_->setIconName(selected_ ? IconName::check : options_.icon);
  icon_->setColorRole(selected_ ? QPalette::Highlight : QPalette::NoRole);
  setStyleProperty(*title_, "weight", selected_ ? QStringLiteral("bold") : QString());
  setAccessibleName(options_.description.isEmpty() ? options_.title
                                                   : options_.title + QStringLiteral(". ") + options_.description);
  setAnnouncedSelected(*this, selected_);
  // A disabled tile: its parts at 38%.
  auto* faint = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
  // The installed effect itself records whether the tile is already faint, so repeated refreshes
  // neither stack effects nor replace the one in place.
  if (!isEnabled() && !faint) {
    faint = new QGraphicsOpacityEffect(this);
    faint->setOpacity(0.38);
    setGraphicsEffect(faint);
  } else if (isEnabled() && faint) {
    // Removing the effect also deletes it, since the widget owns it.
    setGraphicsEffect(nullptr);
  }
  update();
}

void ChoiceTile::changeEvent(QEvent* event) {
  ClickableArea::changeEvent(event);
  // Catches a change that comes from an ancestor as well, which a call on the tile itself would
  // not show.
  if (event->type() == QEvent::EnabledChange) refresh();
}

void ChoiceTile::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before the base class paints: a widget can have only one
    // active painter at a time. The card therefore lies beneath whatever the base draws.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Highlight);
    QColor fill = selected_ ? primary : palette().color(QPalette::Base);
    // A picked tile is filled with the highlight colour at 12%, so its text stays readable, while
    // the border keeps the full colour.
    if (selected_) fill.setAlphaF(0.12);
    QColor border = selected_ ? primary : palette().color(QPalette::Mid);
    p.setPen(QPen(border, selected_ ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(outline(), cornerRadius(), cornerRadius());
  }
  ClickableArea::paintEvent(event);
}

}  // namespace kestrova::ui
