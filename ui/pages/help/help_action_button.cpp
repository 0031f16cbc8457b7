/*
 * Gives a push button a turning arc in place of its icon while its own action is being opened. The
 * page passes the opening action to showOpening, which starts or stops a timer, and each tick
 * draws one frame. The running timer is itself the busy flag.
 */
#include "ui/pages/help/help_action_button.h"

#include <QPainter>
#include <QPixmap>

#include "ui/text/plain_text.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {
namespace {

constexpr int spinnerSize = 16;
constexpr int spinnerStroke = 2;
constexpr int spinnerStepMs = 60;
constexpr int spinnerStepDegrees = 30;

}  // namespace

HelpActionButton::HelpActionButton(const QString& key, std::string actionId, const QString& label, IconName iconName,
                                   QWidget* parent)
    : QPushButton(ui::icon(iconName, QPalette::ButtonText, 18), withLiteralAmpersands(label), parent),
      actionId_(std::move(actionId)),
      iconName_(iconName) {
  setObjectName(key);
  setAccessibleName(label);
  setStyleProperty(*this, "variant", QStringLiteral("tonal"));
  // The icon stands after the label, as an arrow leads on.
  setLayoutDirection(Qt::RightToLeft);
  spinner_.setInterval(spinnerStepMs);
  connect(&spinner_, &QTimer::timeout, this, &HelpActionButton::drawSpinner);
}

void HelpActionButton::showOpening(const std::optional<std::string>& openingActionId) {
  setEnabled(!openingActionId);
  const bool busy = openingActionId == actionId_;
  // A repeated call with an unchanged state leaves the arc where it is instead of restarting it at
  // angle 0.
  if (busy == isBusy()) return;
  if (busy) {
    angle_ = 0;
    spinner_.start();
    drawSpinner();
  } else {
    spinner_.stop();
    setIcon(ui::icon(iconName_, QPalette::ButtonText, 18));
  }
}

void HelpActionButton::drawSpinner() {
  const qreal ratio = devicePixelRatioF();
  QPixmap pixmap(QSize(spinnerSize, spinnerSize) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Highlight), spinnerStroke, Qt::SolidLine, Qt::RoundCap));
  const QRectF ring(spinnerStroke, spinnerStroke, spinnerSize - 2 * spinnerStroke, spinnerSize - 2 * spinnerStroke);
  // A three-quarter arc that turns.
  painter.drawArc(ring, -angle_ * 16, 270 * 16);
  painter.end();
  setIcon(QIcon(pixmap));
  // Twelve steps of 30 degrees at 60 ms make a turn in about 720 ms. drawArc counts in sixteenths
  // of a degree, and the negated start angle makes the arc turn clockwise.
  angle_ = (angle_ + spinnerStepDegrees) % 360;
}

}  // namespace kestrova::ui
