/*
 * Draws the ring around the answer and the three centred labels inside it. display() is the single
 * way in: it sets the texts, fits the value's font, builds the spoken name and starts or stops the
 * timer. While busy, each tick moves the angle on and asks for a repaint, and paintEvent() draws
 * from the angle and the two flags alone.
 */
#include "ui/pages/solver/solver_value_circle.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/pages/solver/solver_widgets.h"
#include "ui/theme/style_property.h"

namespace kestrova::ui {

SolverValueCircle::SolverValueCircle(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("solver-answer-value-circle"));
  setFixedSize(168, 168);
  setFocusPolicy(Qt::NoFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(2);
  column->addStretch(1);
  value_ = roleLabel(QString(), "title", this);
  value_->setObjectName(QStringLiteral("solver-answer-value"));
  value_->setWordWrap(false);
  value_->setAlignment(Qt::AlignCenter);
  label_ = roleLabel(QString(), "small", this);
  label_->setObjectName(QStringLiteral("solver-answer-value-label"));
  label_->setAlignment(Qt::AlignCenter);
  age_ = roleLabel(QString(), "label", this);
  age_->setObjectName(QStringLiteral("solver-answer-age-reference"));
  age_->setWordWrap(false);
  age_->setAlignment(Qt::AlignCenter);
  age_->setProperty("weight", "semibold");
  for (QLabel* part : {value_, label_, age_}) {
    column->addWidget(part);
    part->setAccessibleName(QString());
  }
  column->addStretch(1);
  spin_ = new QTimer(this);
  spin_->setInterval(40);
  connect(spin_, &QTimer::timeout, this, [this] {
    // 12 degrees every 40 ms make a full turn in 30 ticks, or 1.2 seconds.
    angle_ = (angle_ + 12) % 360;
    update();
  });
}

void SolverValueCircle::display(const QString& value, const QString& label, const std::optional<QString>& ageReference,
                                bool busy, bool failed) {
  setLabelText(label_, label);
  setLabelText(age_, ageReference.value_or(QString()));
  setShown(age_, ageReference.has_value());
  // The value shrinks until it fits inside the ring.
  QFont font = value_->font();
  font.setPointSizeF(22);
  font.setBold(true);
  const int room = width() - 44;
  // The size starts from 22 at each call, so a short value grows back after a long one. The room
  // is 168 - 44 = 124 pixels; the size drops by one until the value fits or reaches 9, where it
  // stays even if the text is wider.
  while (font.pointSizeF() > 9 && QFontMetrics(font).horizontalAdvance(value) > room) {
    font.setPointSizeF(font.pointSizeF() - 1);
  }
  value_->setFont(font);
  setLabelText(value_, value);
  setStyleProperty(*value_, "textRole", failed ? QStringLiteral("error") : QStringLiteral("title"));
  setStyleProperty(*label_, "textRole", failed ? QStringLiteral("error") : QStringLiteral("small"));
  QString spoken = label + QStringLiteral(": ") + value;
  if (ageReference) spoken += QStringLiteral(", ") + *ageReference;
  setAccessibleName(spoken);
  // Only a change touches the timer: starting a running one begins its interval anew, so frequent
  // calls would hold back the next tick.
  if (busy != busy_ || failed != failed_) {
    busy_ = busy;
    failed_ = failed;
    busy ? spin_->start() : spin_->stop();
    update();
  }
}

void SolverValueCircle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 6 pixel pen is centred on the path, so an inset of 6 leaves 3 pixels free outside the
  // stroke.
  const QRectF ring = QRectF(rect()).adjusted(6, 6, -6, -6);
  // Failed, the ring takes the colour the style sheet gives the value in its error role.
  const QColor colour =
      failed_ ? value_->palette().color(value_->foregroundRole()) : palette().color(QPalette::Highlight);
  QColor track = colour;
  track.setAlphaF(0.18);
  p.setPen(QPen(track, 6));
  p.drawEllipse(ring);
  p.setPen(QPen(colour, 6, Qt::SolidLine, Qt::RoundCap));
  if (busy_) {
    // Qt counts arcs in sixteenths of a degree, anticlockwise when positive. The negated start
    // makes the quarter arc run clockwise: an angle of 12 starts it at -192.
    p.drawArc(ring, -angle_ * 16, 90 * 16);
  } else {
    p.drawEllipse(ring);
  }
}

}  // namespace kestrova::ui
