/*
 * Builds a card whose form is fixed in its constructor by the options given, and a folding section
 * that wraps one. A built card rearranges itself on resizes alone: a wide header may stack its
 * trailing control, and the one-line form may drop its summary. It cannot change from one form to
 * another, so the section's rebuild() makes a new AppCard for a change of state, moves the focus
 * over if the old card held it, and then retires the old one. The toggle button and a tap on the
 * header both lead to toggle(), which rebuilds first and tells the host afterwards.
 */
#include "ui/controls/app_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "ui/controls/clickable_area.h"
#include "ui/controls/elided_label.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/reading_order.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

constexpr int stackBelowWidth = 620;
constexpr int iconSize = 26;

// A control the chosen form does not show: kept by the card, hidden.
void keepHidden(QWidget* widget, QWidget* card) {
  if (widget == nullptr) return;
  // Parenting ties the widget's lifetime to the card, although no layout of the card takes it in.
  widget->setParent(card);
  widget->hide();
}

constexpr int summaryGap = 12;
constexpr int summaryLeastWidth = 48;

QLabel* titleLabel(const QString& text, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setProperty("textRole", "title");
  return label;
}

}  // namespace

// Takes over the trailing and child widgets: the layouts reparent those the form shows,
// keepHidden() the others. The pointers to header and compact parts stay null in the forms without
// them, and placeTrailing(), fitSummary() and setSubtitle() rely on that to do nothing there.
AppCard::AppCard(AppCardOptions options, QWidget* parent) : QFrame(parent), options_(std::move(options)) {
  setProperty("card", true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The missing title is tested first, so a collapsed summary without a title still gives a plain
  // card. What counts is whether the optional is set, not whether its text is empty.
  form_ = !options_.title ? Form::plain : options_.collapsedSummary ? Form::compact : Form::full;

  if (form_ == Form::plain) {
    layout->setContentsMargins(options_.padding);
    if (options_.child) layout->addWidget(options_.child);
    keepHidden(options_.trailing, this);
    return;
  }
  if (form_ == Form::compact) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(options_.headerPadding);
    compactTitle_ = titleLabel(*options_.title, this);
    summary_ = new ElidedLabel(*options_.collapsedSummary, this);
    summary_->setObjectName(QStringLiteral("app-card-summary"));
    summary_->setProperty("textRole", "small");
    // Ignored drops the label's own width hint, so a long summary cannot force the card wider; the
    // stretch of 1 below gives it the space left over.
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The gap after the title, which goes with the summary when there is no room for it.
    summary_->setContentsMargins(summaryGap, 0, 0, 0);
    compactRow_ = row;
    row->addWidget(compactTitle_);
    row->addWidget(summary_, 1);
    // At the right end also when the summary has gone.
    if (options_.trailing) row->addWidget(options_.trailing, 0, Qt::AlignRight);
    keepHidden(options_.child, this);
    if (options_.onHeaderTap) {
      // The whole line is the button.
      auto* line = tapArea(24);
      line->setLayout(row);
      layout->addWidget(line);
    } else {
      layout->addLayout(row);
    }
    return;
  }

  header_ = options_.onHeaderTap ? tapArea(8) : new QWidget(this);
  header_->setObjectName(QStringLiteral("app-card-header"));
  auto* headerOuter = new QVBoxLayout(header_);
  headerOuter->setContentsMargins(options_.headerPadding);
  // A QBoxLayout because placeTrailing() turns its direction later. It starts side by side, in
  // step with stacked_ being false, until a resize measures the header.
  headerLayout_ = new QBoxLayout(QBoxLayout::LeftToRight);
  headerLayout_->setSpacing(12);
  headerOuter->addLayout(headerLayout_);
  titleBlock_ = new QWidget(header_);
  auto* titleRow = new QHBoxLayout(titleBlock_);
  titleRow->setContentsMargins(0, 0, 0, 0);
  if (options_.icon) {
    titleRow->addWidget(new IconGlyph(*options_.icon, iconSize, titleBlock_), 0, Qt::AlignTop);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(titleLabel(*options_.title, titleBlock_));
  if (options_.subtitle) {
    subtitle_ = plainLabel(*options_.subtitle, titleBlock_);
    subtitle_->setProperty("textRole", "muted");
    subtitle_->setWordWrap(true);
    texts->addWidget(subtitle_);
  }
  titleRow->addLayout(texts, 1);
  headerLayout_->addWidget(titleBlock_, 1);
  if (options_.trailing) headerLayout_->addWidget(options_.trailing, 0, Qt::AlignVCenter);
  layout->addWidget(header_);
  auto* line = new QFrame(this);
  line->setProperty("divider", true);
  line->setFixedHeight(1);
  layout->addWidget(line);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(options_.padding);
  if (options_.child) body->addWidget(options_.child);
  layout->addLayout(body);
}

void AppCard::setSubtitle(const QString& subtitle) {
  if (subtitle_) subtitle_->setText(subtitle);
}

// Needs a title, which both callers have because the plain form returns before them. The lambda
// holds its own copy of the callback, and the card as context ends the connection when the card
// goes.
ClickableArea* AppCard::tapArea(int cornerRadius) {
  auto* area = new ClickableArea(this, cornerRadius);
  area->setObjectName(QStringLiteral("app-card-header"));
  area->setAccessibleName(*options_.title);
  connect(area, &ClickableArea::clicked, this, [tap = options_.onHeaderTap] { tap(); });
  return area;
}

void AppCard::placeTrailing() {
  if (!header_ || !options_.trailing) return;
  // With the default side padding of 20 + 20, a header 660 wide leaves 620 and stays on one line;
  // at 659 it leaves 619 and stacks.
  const int inner = header_->width() - options_.headerPadding.left() - options_.headerPadding.right();
  const bool stacked = inner < stackBelowWidth;
  // Returning when nothing changes keeps ordinary resizes from touching the layout again.
  if (stacked == stacked_ &&
      headerLayout_->direction() == (stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight)) {
    return;
  }
  stacked_ = stacked;
  headerLayout_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // The alignment works across the direction: centred in height beside the title, or at the left
  // below it, where the control keeps its own width instead of stretching.
  headerLayout_->setAlignment(options_.trailing, stacked ? Qt::AlignLeft : Qt::AlignVCenter);
}

void AppCard::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  placeTrailing();
  fitSummary();
}

// The title and the trailing control always show whole; the summary takes what they leave, and
// goes when that is too little for a word and its ellipsis.
void AppCard::fitSummary() {
  if (!summary_) return;
  const int inner = width() - options_.headerPadding.left() - options_.headerPadding.right();
  // Measured from size hints, not current widths, so hiding the summary does not alter the next
  // result. With a title of 100, a trailing control of 30 and a spacing of 6, 142 is taken; the
  // summary needs 12 + 48 = 60 more, so it shows from an inner width of 202.
  int taken = compactTitle_->sizeHint().width() + compactRow_->spacing();
  if (options_.trailing) taken += options_.trailing->sizeHint().width() + compactRow_->spacing();
  summary_->setVisible(inner - taken >= summaryGap + summaryLeastWidth);
}

CollapsibleSection::CollapsibleSection(CollapsibleSectionOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

// The host's value wins, then the last state kept by the section, then the initial one.
bool CollapsibleSection::isExpanded() const {
  if (options_.expanded) return *options_.expanded;
  return ownExpanded_.value_or(options_.initiallyExpanded);
}

void CollapsibleSection::setHostExpanded(std::optional<bool> expanded) {
  // Keeps the state shown before the host took over, so passing nullopt later returns to it. A
  // state already kept by toggle() is not overwritten.
  if (!ownExpanded_) ownExpanded_ = isExpanded();
  options_.expanded = expanded;
  rebuild();
}

void CollapsibleSection::setCollapsedSummary(const QString& summary) {
  if (summary == options_.collapsedSummary) return;
  options_.collapsedSummary = summary;
  // An expanded card has no summary label; the stored text is used by the rebuild that next
  // collapses it.
  if (!card_ || isExpanded()) return;
  if (auto* label = dynamic_cast<ElidedLabel*>(card_->findChild<QLabel*>(QStringLiteral("app-card-summary")))) {
    label->setFullText(summary);
  }
}

// Under a host value the rebuild shows the same state again, and the change appears once the host
// answers with setHostExpanded(). Until then each toggle reports the same value: with the host at
// true, two clicks both report false.
void CollapsibleSection::toggle() {
  const bool next = !isExpanded();
  ownExpanded_ = next;
  rebuild();
  if (options_.onExpandedChanged) options_.onExpandedChanged(next);
}

// Expects card_ to be the new card and already shown, as isVisible() would otherwise reject every
// candidate. An opened child without tab stops leads to the toggle, not to the control named by
// focusedKey.
QWidget* CollapsibleSection::focusAfterRebuild(const QString& focusedKey, bool opened, QWidget* child) const {
  // Opened: the first field of what opened. Otherwise the control the user was on, in its new
  // card, or the toggle.
  if (opened && child) {
    const std::vector<QWidget*> fields = tabStopsInReadingOrder(child);
    if (!fields.empty()) return fields.front();
  } else if (!focusedKey.isEmpty()) {
    for (QWidget* same : card_->findChildren<QWidget*>(focusedKey)) {
      if (same->isVisible() && same->isEnabled() && (same->focusPolicy() & Qt::TabFocus)) return same;
    }
  }
  return card_->findChild<QPushButton*>(QStringLiteral("collapsible-section-toggle"));
}

void CollapsibleSection::rebuild() {
  const bool expanded = isExpanded();
  // On the first build builtExpanded_ is empty, which does not equal false, so a section that
  // starts expanded does not count as just opened.
  const bool opened = expanded && builtExpanded_ == false;
  builtExpanded_ = expanded;
  QPointer<AppCard> old = card_;
  QWidget* const focus = window()->focusWidget();
  const bool focusInside = old && focus && old->isAncestorOf(focus);
  auto* trailing = new QWidget;
  auto* row = new QHBoxLayout(trailing);
  row->setContentsMargins(0, 0, 0, 0);
  // Runs on every rebuild, so the action callback has to return a new widget each time; the
  // previous one goes with the old card.
  if (options_.action) row->addWidget(options_.action());
  auto* toggleButton = new QPushButton(trailing);
  toggleButton->setObjectName(QStringLiteral("collapsible-section-toggle"));
  toggleButton->setProperty("variant", "icon");
  toggleButton->setIcon(icon(expanded ? IconName::chevronDown : IconName::chevronRight, QPalette::Text));
  const QString toggleText = (expanded ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + options_.title;
  toggleButton->setToolTip(plainToolTip(toggleText));
  toggleButton->setAccessibleName(toggleText);
  connect(toggleButton, &QPushButton::clicked, this, &CollapsibleSection::toggle);
  row->addWidget(toggleButton);
  // The child is built only while expanded, and collapsing discards it. Anything it must remember
  // has to live outside its widgets.
  QWidget* const child = expanded && options_.child ? options_.child() : nullptr;
  // Passing the collapsed summary only when folded is what selects the compact form; without it
  // the title gives the full form.
  card_ = new AppCard({.title = options_.title,
                       .subtitle = expanded ? options_.subtitle : std::nullopt,
                       .trailing = trailing,
                       .child = child,
                       .padding = options_.padding,
                       .collapsedSummary = expanded ? std::nullopt : std::optional(options_.collapsedSummary),
                       .onHeaderTap = [this] { toggle(); }},
                      this);
  layout()->addWidget(card_);
  if (!old) return;
  if (focusInside) {
    // Hiding the focused card would hand the focus to the next widget of Qt's chain, far up the
    // page, and scroll there: the focus goes into the new card first, where the user looks.
    card_->show();
    // The old focus widget's name is read here while its card still exists, since the search in
    // the new card goes by that name.
    focusAfterRebuild(focus->objectName(), opened, child)->setFocus(Qt::OtherFocusReason);
  }
  // The old card may be the one whose click got here: it goes once that event is over.
  old->hide();
  // Detaching takes the old card out of the section's layout and child searches at once, while its
  // deletion waits for the event loop.
  old->setParent(nullptr);
  old->deleteLater();
}

}  // namespace kestrova::ui
