/*
 * Builds a clickable header over a body that is shown and hidden. A click on the header goes
 * through setOpen, as a call from outside does, so the flag, the body and the chevron change
 * together. Owners add their content to the layout that body() returns, at any time, open or
 * closed.
 */
#include "ui/controls/disclosure_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/controls/icon_glyph.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

QLabel* wrappedLabel(const QString& text, const char* role, QWidget* parent) {
  QLabel* label = plainLabel(text, parent);
  // `role` may be null, as for the title: the label then gets no textRole.
  if (role) label->setProperty("textRole", role);
  label->setWordWrap(true);
  return label;
}

}  // namespace

DisclosureSection::DisclosureSection(const QString& key, const QString& title, QWidget* parent)
    : QWidget(parent), title_(title) {
  setObjectName(key);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  header_ = new ClickableArea(this);
  header_->setObjectName(key + QStringLiteral("-header"));
  header_->setAccessibleName(title);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(Spacing::xs, Spacing::xs, Spacing::xs, Spacing::xs);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleLabel = wrappedLabel(title, nullptr, header_);
  titleLabel->setProperty("weight", "semibold");
  summary_ = wrappedLabel(QString(), "muted", header_);
  QFont italic = summary_->font();
  italic.setItalic(true);
  summary_->setFont(italic);
  texts->addWidget(titleLabel);
  texts->addWidget(summary_);
  // The stretch gives the texts all spare width, which keeps the chevron at the right edge.
  headerRow->addLayout(texts, 1);
  chevron_ = new IconGlyph(IconName::chevronDown, 20, header_);
  headerRow->addWidget(chevron_, 0, Qt::AlignVCenter);
  column->addWidget(header_);
  bodyWidget_ = new QWidget(this);
  bodyLayout_ = new QVBoxLayout(bodyWidget_);
  bodyLayout_->setContentsMargins(Spacing::xs, 0, Spacing::xs, Spacing::sm);
  bodyLayout_->setSpacing(Spacing::md);
  // Must agree with open_, which starts as false: setOpen(false) would return early here and hide
  // nothing.
  bodyWidget_->setVisible(false);
  column->addWidget(bodyWidget_);
  connect(header_, &QAbstractButton::clicked, this, [this] { setOpen(!open_); });
}

void DisclosureSection::setSummary(const QString& summary) {
  if (summary_->text() != summary) summary_->setText(summary);
  // The summary doubles as the header's description, so assistive technology gets it along with
  // the title.
  header_->setAccessibleDescription(summary);
}

void DisclosureSection::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  bodyWidget_->setVisible(open);
  chevron_->setIconName(open ? IconName::chevronUp : IconName::chevronDown);
}

}  // namespace kestrova::ui
