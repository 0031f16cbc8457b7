/*
 * Builds and paints a dashboard card that shows one plan and opens it when clicked. setSummary
 * fills an inner AppCard, remade only when its header must change, and keeps the summary from
 * which a click later reads the plan id. Enter and leave events drive an animation whose value
 * paintEvent turns into the opacity of a border in the margin around that inner card.
 */
#include "ui/pages/dashboard/plan_summary_card.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/controls/app_card.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int cardRadius = 24;
constexpr int ringWidth = 2;
constexpr int hoverFadeDuration = 150;

}  // namespace

PlanSummaryCard::PlanSummaryCard(std::function<void(const std::string& planId)> onOpen, QWidget* parent)
    : ClickableArea(parent, cardRadius + 1) {
  setFixedWidth(cardWidth);
  setAttribute(Qt::WA_Hover);
  layout_ = new QVBoxLayout(this);
  // Room around the card for the hover border and the focus ring, which are drawn beneath it.
  layout_->setContentsMargins(ringWidth, ringWidth, ringWidth, ringWidth);
  hoverFade_ = new QVariantAnimation(this);
  hoverFade_->setDuration(hoverFadeDuration);
  hoverFade_->setStartValue(0.0);
  hoverFade_->setEndValue(1.0);
  connect(hoverFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& shown) {
    hoverShown_ = shown.toDouble();
    update();
  });
  // Reads the plan id at the click, not when connecting, so a card given another summary opens the
  // plan it now shows.
  connect(this, &PlanSummaryCard::clicked, this, [this, onOpen] {
    if (onOpen) onOpen(summary_.planId);
  });
}

// Returns the value label and hands back the caption through `label`. The caption takes all the
// stretch, which pushes the value to the right edge.
QLabel* PlanSummaryCard::metricRow(QVBoxLayout* column, QWidget* parent, QLabel*& label) {
  auto* row = new QHBoxLayout;
  row->setSpacing(Spacing::sm);
  label = plainLabel(parent);
  label->setProperty("textRole", "muted");
  row->addWidget(label, 1);
  QLabel* value = plainLabel(parent);
  value->setProperty("weight", "semibold");
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(value);
  column->addLayout(row);
  return value;
}

void PlanSummaryCard::setSummary(const PlanSummary& summary) {
  // The check on card_ matters on the first call: an empty summary equals the initial summary_,
  // yet the card still has to be built.
  if (summary == summary_ && card_) return;
  setObjectName(QStringLiteral("dashboard-plan-card-") + QString::fromStdString(summary.planId));
  setAccessibleName(summary.name);
  // The card's header is fixed when it is made: a new name or new dates make a new card.
  if (!card_ || summary.name != summary_.name || summary.dateRange != summary_.dateRange) {
    if (card_) card_->deleteLater();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::sm);
    QLabel* netWorthLabel = nullptr;
    netWorth_ = metricRow(column, body, netWorthLabel);
    netWorthLabel->setText(QStringLiteral("Current net worth"));
    income_ = metricRow(column, body, incomeLabel_);
    expenses_ = metricRow(column, body, expensesLabel_);
    card_ = new AppCard(
        {.title = summary.name, .icon = IconName::workspace, .subtitle = summary.dateRange, .child = body}, this);
    // Lets clicks on the inner card fall through to this widget, which handles them.
    card_->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout_->addWidget(card_);
  }
  netWorth_->setText(summary.currentNetWorth);
  incomeLabel_->setText(summary.incomeLabel);
  income_->setText(summary.income);
  expensesLabel_->setText(summary.expensesLabel);
  expenses_->setText(summary.expenses);
  // Stored last, because the checks above compare with the previous summary.
  summary_ = summary;
}

void PlanSummaryCard::enterEvent(QEnterEvent* event) {
  ClickableArea::enterEvent(event);
  setHovered(true);
}

void PlanSummaryCard::leaveEvent(QEvent* event) {
  ClickableArea::leaveEvent(event);
  setHovered(false);
}

void PlanSummaryCard::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  // From wherever the border stands now, so that a quick pass in and out does not jump.
  hoverFade_->stop();
  // Leaving when the border stands at 0.4 fades it from 0.4 to 0, still over the full 150 ms.
  hoverFade_->setStartValue(hoverShown_);
  hoverFade_->setEndValue(hovered ? 1.0 : 0.0);
  hoverFade_->start();
}

void PlanSummaryCard::paintEvent(QPaintEvent* event) {
  ClickableArea::paintEvent(event);
  if (hoverShown_ <= 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor border = palette().color(QPalette::Highlight);
  border.setAlphaF(static_cast<float>(border.alphaF() * hoverShown_));
  p.setPen(QPen(border, 2));
  p.setBrush(Qt::NoBrush);
  // The pen is 2 wide and centred on its path, so the inset of 1 keeps the stroke inside the
  // widget, exactly over the margin of 2.
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cardRadius + 1, cardRadius + 1);
}

}  // namespace kestrova::ui
