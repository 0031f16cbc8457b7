#include "ui/controls/section_tab_bar.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {
constexpr int tabIconSize = 18;
constexpr int barThickness = 3;
}  // namespace

SectionTabButton::SectionTabButton(const SectionTabItem& item, QWidget* parent) : QAbstractButton(parent) {
  setObjectName(item.key.isEmpty() ? QStringLiteral("section-tab-") + item.value : item.key);
  setText(item.label);
  setIcon(item.icon);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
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
  const QColor text = selected_ || hovered_ ? full : muted;
  const int contentHeight = height() - barThickness;
  const QRect iconRect(Spacing::lg, (contentHeight - tabIconSize) / 2, tabIconSize, tabIconSize);
  icon().paint(&p, iconRect, Qt::AlignCenter, selected_ ? QIcon::Active : QIcon::Normal);
  p.setFont(labelFont());
  p.setPen(text);
  const QRect textRect(iconRect.right() + Spacing::sm + 1, 0, width() - iconRect.right() - Spacing::sm, contentHeight);
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, this->text());
  if (selected_) {
    p.fillRect(QRect(Spacing::sm, height() - barThickness, width() - 2 * Spacing::sm, barThickness),
               pal.color(QPalette::Highlight));
  }
  if (hasFocus()) {
    p.setPen(QPen(pal.color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect().adjusted(2, 2, -2, -barThickness - 1), 6, 6);
  }
}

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

SectionTabBar::SectionTabBar(std::vector<SectionTabItem> items, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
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
    const QString value = item.value;
    connect(button, &QAbstractButton::clicked, this, [this, value] { emit chosen(value); });
    tabs->addWidget(button);
    buttons_.push_back(button);
    values_.push_back(value);
  }
  tabs->addStretch(1);
  auto* scroller = new QScrollArea;
  scroller->setWidget(strip);
  scroller->setWidgetResizable(true);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setFixedHeight(strip->sizeHint().height());
  scroller->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  row->addWidget(scroller, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  column->addLayout(row);

  auto* divider = new QFrame;
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  column->addWidget(divider);
}

void SectionTabBar::setSelectedValue(const QString& value) {
  selected_ = value;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(values_[i] == value);
}

}  // namespace kestrova::ui
