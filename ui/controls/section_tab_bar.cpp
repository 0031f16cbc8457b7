/*
 * Lays out tab buttons in a scroll area whose scroll bars are never shown, and paints the buttons
 * and the two cues by hand. A click goes out as the chosen signal and changes no selection here;
 * the owner answers with setSelectedValue, which restyles the buttons and scrolls to the selected
 * one. The hidden horizontal bar is the shared state: its value and range decide which cues show,
 * and its signals refresh them. An event filter keeps the cues on the ends of the scroll area and
 * reveals tabs that gain focus.
 */
#include "ui/controls/section_tab_bar.h"

#include <algorithm>

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/controls/arrow_key_focus.h"
#include "ui/controls/enter_key_click.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {
constexpr int tabIconSize = 18;
// Reserved at the bottom of a tab whether selected or not, so the icon and label do not shift when
// the bar appears.
constexpr int barThickness = 3;
// A cue fades the tabs out over its inner part and holds its chevron on a solid outer part.
constexpr int cueFade = Spacing::lg;
// Also the margin given to ensureWidgetVisible, so that a revealed tab stops clear of the cue.
constexpr int cueWidth = cueFade + Spacing::xl;
constexpr double chevronHalfHeight = 5;
}  // namespace

SectionTabButton::SectionTabButton(const SectionTabItem& item, QWidget* parent) : QAbstractButton(parent) {
  // A given key replaces the whole default name; without one, the value "projection" becomes
  // "section-tab-projection".
  setObjectName(item.key.isEmpty() ? QStringLiteral("section-tab-") + item.value : item.key);
  setText(item.label);
  setIcon(item.icon);
  setCursor(Qt::PointingHandCursor);
  // Reached with Tab, which draws the focus ring; a click chooses the tab without focusing it.
  setFocusPolicy(Qt::TabFocus);
  clickOnEnter(*this);
  setAccessibleName(item.label);
}

void SectionTabButton::setSelected(bool selected) {
  selected_ = selected;
  update();
  updateGeometry();
}

QFont SectionTabButton::labelFont() const {
  QFont f = font();
  f.setWeight(selected_ ? QFont::Bold : QFont::Medium);
  return f;
}

// Measured in bold in either state, because labelFont turns bold on selection: the tab keeps its
// width, and its neighbours their places, when the selection moves.
QSize SectionTabButton::sizeHint() const {
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  const int textWidth = QFontMetrics(bold).horizontalAdvance(text());
  const int height = std::max(QFontMetrics(bold).height(), tabIconSize) + 2 * Spacing::md + barThickness;
  return {Spacing::lg + tabIconSize + Spacing::sm + textWidth + Spacing::lg, height};
}

void SectionTabButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const QColor full = pal.color(QPalette::WindowText);
  const QColor muted = pal.color(QPalette::PlaceholderText);
  // Hovering brightens the label as selection does, but leaves the icon mode and the weight alone.
  const QColor text = selected_ || hovered_ ? full : muted;
  const int contentHeight = height() - barThickness;
  const QRect iconRect(Spacing::lg, (contentHeight - tabIconSize) / 2, tabIconSize, tabIconSize);
  icon().paint(&p, iconRect, Qt::AlignCenter, selected_ ? QIcon::Active : QIcon::Normal);
  p.setFont(labelFont());
  p.setPen(text);
  // QRect::right() is the last pixel inside: an 18-pixel icon starting at 16 has right() 33, so
  // the extra 1 makes the gap after it exactly Spacing::sm.
  const QRect textRect(iconRect.right() + Spacing::sm + 1, 0, width() - iconRect.right() - Spacing::sm, contentHeight);
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, this->text());
  if (selected_) {
    p.fillRect(QRect(Spacing::sm, height() - barThickness, width() - 2 * Spacing::sm, barThickness),
               pal.color(QPalette::Highlight));
  }
  if (hasFocus()) {
    p.setPen(QPen(pal.color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    // The ring's bottom edge lies at height - 4 and its 2-pixel pen reaches 1 further, to height -
    // 3, just where the selection bar begins.
    p.drawRoundedRect(rect().adjusted(2, 2, -2, -barThickness - 1), 6, 6);
  }
}

// paintEvent reads the flag, so the repaint must be asked for here.
void SectionTabButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SectionTabButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

SectionTabScrollCue::SectionTabScrollCue(Side side, QWidget* parent) : QAbstractButton(parent), side_(side) {
  setObjectName(side == Side::back ? QStringLiteral("section-tabs-scroll-back")
                                   : QStringLiteral("section-tabs-scroll-forward"));
  setAccessibleName(side == Side::back ? QStringLiteral("Scroll tabs back") : QStringLiteral("Scroll tabs forward"));
  setCursor(Qt::PointingHandCursor);
  // The tabs themselves take keyboard focus and scroll into view; the cue only serves the pointer.
  setFocusPolicy(Qt::NoFocus);
}

// The cue sits in no layout of the bar; placeCues gives it its real size.
QSize SectionTabScrollCue::sizeHint() const {
  return {cueWidth, cueWidth};
}

void SectionTabScrollCue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPalette& pal = palette();
  const bool forward = side_ == Side::forward;
  QColor clear = pal.color(QPalette::Window);
  clear.setAlpha(0);
  // Runs from the cue's inner edge towards the outer one. Past its last stop a gradient keeps the
  // end colour, which gives the chevron its solid ground.
  QLinearGradient fade(forward ? 0 : width(), 0, forward ? cueFade : width() - cueFade, 0);
  fade.setColorAt(0, clear);
  fade.setColorAt(1, pal.color(QPalette::Window));
  p.fillRect(rect(), fade);

  const double centreX = forward ? cueFade + (width() - cueFade) / 2.0 : (width() - cueFade) / 2.0;
  // Leaves out the strip for the selection bar, so the chevron is level with the tab labels.
  const double centreY = (height() - barThickness) / 2.0;
  // The sign turns the chevron: the tip lies 2.5 right of the centre for forward and 2.5 left for
  // back.
  const double reach = forward ? chevronHalfHeight / 2 : -chevronHalfHeight / 2;
  QPainterPath chevron;
  chevron.moveTo(centreX - reach, centreY - chevronHalfHeight);
  chevron.lineTo(centreX + reach, centreY);
  chevron.lineTo(centreX - reach, centreY + chevronHalfHeight);
  p.setPen(QPen(pal.color(hovered_ ? QPalette::WindowText : QPalette::PlaceholderText), 2, Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  p.drawPath(chevron);
}

void SectionTabScrollCue::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SectionTabScrollCue::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

SectionTabBar::SectionTabBar(std::vector<SectionTabItem> items, QWidget* trailing, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(Spacing::sm, 0, Spacing::lg, 0);
  row->setSpacing(Spacing::sm);

  auto* strip = new QWidget;
  auto* tabs = new QHBoxLayout(strip);
  tabs->setContentsMargins(0, 0, 0, 0);
  tabs->setSpacing(0);
  for (const SectionTabItem& item : items) {
    auto* button = new SectionTabButton(item, strip);
    button->installEventFilter(this);
    // Copied for the handler, since `items` is gone once the constructor returns.
    const QString value = item.value;
    connect(button, &QAbstractButton::clicked, this, [this, value] { emit chosen(value); });
    tabs->addWidget(button);
    // values_[i] belongs to buttons_[i]; the lookups by value rely on both lists growing together.
    buttons_.push_back(button);
    values_.push_back(value);
  }
  // Takes the spare width when the strip is wider than its tabs, which keeps them packed together.
  tabs->addStretch(1);
  // Left and Right move between the tabs, as in any row of tabs.
  linkWithArrowKeys(std::vector<QWidget*>(buttons_.begin(), buttons_.end()), Qt::Horizontal);
  scroller_ = new QScrollArea;
  scroller_->setWidget(strip);
  // The strip grows with the viewport but not below the width its tabs need; that excess is the
  // scroll bar's range.
  scroller_->setWidgetResizable(true);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Must follow the loop that adds the tabs, as the strip's height comes from them.
  scroller_->setFixedHeight(strip->sizeHint().height());
  scroller_->setProperty("transparent", true);
  // The tabs take the focus; the row itself is no stop of its own.
  scroller_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(scroller_, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  column->addLayout(row);

  auto* divider = new QFrame;
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  column->addWidget(divider);

  // The cues float over the row's ends, outside the scroll area so they keep the bar's palette.
  backCue_ = new SectionTabScrollCue(SectionTabScrollCue::Side::back, this);
  forwardCue_ = new SectionTabScrollCue(SectionTabScrollCue::Side::forward, this);
  for (SectionTabScrollCue* cue : {backCue_, forwardCue_}) {
    cue->hide();
    connect(cue, &QAbstractButton::clicked, this, [this, cue] { revealNextHidden(cue->side()); });
  }
  scroller_->installEventFilter(this);
  QScrollBar* scroll = scroller_->horizontalScrollBar();
  connect(scroll, &QScrollBar::valueChanged, this, &SectionTabBar::updateCues);
  // A new range means the row or the tabs changed width: the selected tab may have slid out.
  connect(scroll, &QScrollBar::rangeChanged, this, [this] {
    // Revealing may leave the scroll value as it was, and then valueChanged stays silent; the cues
    // still need the new maximum, hence the explicit update.
    revealSelected();
    updateCues();
  });
}

// Emits nothing, so an owner may call it from its handler of chosen without a loop. A value that
// no tab has leaves every tab unselected and the scroll position unchanged.
void SectionTabBar::setSelectedValue(const QString& value) {
  selected_ = value;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(values_[i] == value);
  revealSelected();
}

bool SectionTabBar::eventFilter(QObject* watched, QEvent* event) {
  // No layout moves the cues, so they follow the scroll area's geometry from here.
  if (watched == scroller_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placeCues();
  // A tab the keyboard reaches comes out from under the cues.
  if (event->type() == QEvent::FocusIn) {
    if (auto* tab = qobject_cast<SectionTabButton*>(watched)) scroller_->ensureWidgetVisible(tab, cueWidth, 0);
  }
  return QWidget::eventFilter(watched, event);
}

void SectionTabBar::placeCues() {
  const QRect row = scroller_->geometry();
  backCue_->setGeometry(row.left(), row.top(), cueWidth, row.height());
  // right() is the last pixel inside, so for a row from 0 to 499 the extra 1 lets the cue end on
  // pixel 499.
  forwardCue_->setGeometry(row.right() + 1 - cueWidth, row.top(), cueWidth, row.height());
}

// With a range of 0 to 200, value 0 shows the forward cue, 80 shows both and 200 the back cue.
// When the tabs fit, minimum and maximum are equal and neither shows.
void SectionTabBar::updateCues() {
  const QScrollBar* scroll = scroller_->horizontalScrollBar();
  backCue_->setVisible(scroll->value() > scroll->minimum());
  forwardCue_->setVisible(scroll->value() < scroll->maximum());
  backCue_->raise();
  forwardCue_->raise();
}

void SectionTabBar::revealSelected() {
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // At either end of the range the scroll stops short of the margin, but there the cue on that
    // side is hidden.
    if (values_[i] == selected_) scroller_->ensureWidgetVisible(buttons_[i], cueWidth, 0);
  }
}

// Works in the strip's coordinates, on the span clear of both cues. If the value were 100, the
// viewport 500 wide and a cue 40 wide, that span would run from 140 to 560.
void SectionTabBar::revealNextHidden(SectionTabScrollCue::Side side) {
  const int shownFrom = scroller_->horizontalScrollBar()->value() + cueWidth;
  const int shownTo = scroller_->horizontalScrollBar()->value() + scroller_->viewport()->width() - cueWidth;
  SectionTabButton* next = nullptr;
  if (side == SectionTabScrollCue::Side::forward) {
    // Tabs are in left-to-right order, so the first that reaches past the span is the next one,
    // even when it is partly visible.
    const auto hidden = std::find_if(buttons_.begin(), buttons_.end(), [shownTo](const SectionTabButton* tab) {
      return tab->geometry().right() >= shownTo;
    });
    if (hidden != buttons_.end()) next = *hidden;
  } else {
    // Searched from the right, to find the nearest tab cut off on the left rather than the first
    // tab of the row.
    const auto hidden = std::find_if(buttons_.rbegin(), buttons_.rend(), [shownFrom](const SectionTabButton* tab) {
      return tab->geometry().left() < shownFrom;
    });
    if (hidden != buttons_.rend()) next = *hidden;
  }
  if (next) scroller_->ensureWidgetVisible(next, cueWidth, 0);
}

}  // namespace kestrova::ui
