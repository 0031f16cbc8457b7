/*
 * Shows a help picture with numbered marks laid over it and fades back the marks that are not
 * highlighted. The constructor loads the picture and makes a box and a badge for each mark; a
 * resize then turns the marks' picture coordinates into widget coordinates through scale() and
 * moves both. Painting uses a scaled copy of the picture that lasts until the next resize.
 * Highlighting touches only ring style and opacity, so it needs no new layout. The layers and the
 * screenshot's marks share one index, so their order must stay the same.
 */
#include "ui/dialogs/annotated_screenshot.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <cmath>

#include "ui/dialogs/screenshot_mark_badge.h"

// The pictures live in a static library's resources, which the linker keeps only when called for.
static void initHelpPictureResources() {
  // The macro declares a function in the scope where it stands, so this wrapper has to stay
  // outside any namespace or the link fails.
  Q_INIT_RESOURCE(help);
}

namespace kestrova::ui {

namespace {

constexpr double selectedRing = 4;
constexpr double plainRing = 1.5;
constexpr double areaRadius = 6;
constexpr double edgeWidth = 2.5;
constexpr double dimmedOpacity = 0.3;
constexpr int fadeMilliseconds = 150;
constexpr double pictureRadius = 8;
// Room around a box's area for its thickest ring, so that selecting a mark never moves it.
constexpr double boxMargin = selectedRing + 1;

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// Where the badge's top-left corner goes for a mark shown over `area`.
QPointF badgeTopLeft(const QRectF& area, HelpScreenshotBadge placement) {
  // Side badges are centred on the area's height: for a top of 100, a height of 40 and a diameter
  // d the badge starts at 120 - d / 2. Corner badges go back half a diameter on both axes, which
  // puts their centre on the corner.
  constexpr double d = ScreenshotMarkBadge::diameter;
  const double middle = area.top() + (area.height() - d) / 2;
  switch (placement) {
    case HelpScreenshotBadge::left: return {area.left() - d - 6, middle};
    case HelpScreenshotBadge::right: return {area.right() + 6, middle};
    case HelpScreenshotBadge::corner: return {area.left() - d / 2, area.top() - d / 2};
    case HelpScreenshotBadge::bottomCorner: return {area.left() - d / 2, area.bottom() - d / 2};
  }
  return area.topLeft();
}

// Boxes and badges draw over the picture and fade; they neither take the pointer nor show to
// accessibility tools, which read the legend instead.
QPropertyAnimation* fadingLayer(QWidget& layer) {
  layer.setAttribute(Qt::WA_TransparentForMouseEvents);
  // The layer owns both the effect and the animation, so the returned pointer is good for as long
  // as the layer lives.
  auto* effect = new QGraphicsOpacityEffect(&layer);
  effect->setOpacity(1.0);
  layer.setGraphicsEffect(effect);
  auto* fade = new QPropertyAnimation(effect, "opacity", &layer);
  fade->setDuration(fadeMilliseconds);
  return fade;
}

// Works only on animations made by fadingLayer(), whose target is an opacity effect. The end value
// doubles as the record of the last target, so asking for the same opacity again does not restart
// a running fade. A reversed fade starts from the present opacity: stopped at 0.6 on its way to
// 0.3, it runs from 0.6 to 1.0 without a jump.
void fadeTo(QPropertyAnimation& fade, double opacity) {
  const auto* effect = static_cast<const QGraphicsOpacityEffect*>(fade.targetObject());
  if (fade.endValue().isValid() && fade.endValue().toDouble() == opacity) return;
  fade.stop();
  fade.setStartValue(effect->opacity());
  fade.setEndValue(opacity);
  fade.start();
}

}  // namespace

ScreenshotMarkBox::ScreenshotMarkBox(std::size_t index, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("help-faq-example-mark-%1").arg(index));
}

void ScreenshotMarkBox::place(const QRectF& area) {
  area_ = area;
  // Rounds outward to whole pixels, while area_ keeps its fractions for painting. With the margin
  // of 5, an area from 10.4 to 30.4 gives a widget from 5 to 36.
  setGeometry(area.adjusted(-boxMargin, -boxMargin, boxMargin, boxMargin).toAlignedRect());
  update();
}

void ScreenshotMarkBox::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

double ScreenshotMarkBox::ringWidth() const {
  return selected_ ? selectedRing : plainRing;
}

QRectF ScreenshotMarkBox::boxRect() const {
  const double f = ringWidth();
  return area_.adjusted(-f, -f, f, f);
}

void ScreenshotMarkBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // area_ is in the parent's coordinates, so the painter is shifted back by the widget's own
  // position.
  painter.translate(-QPointF(pos()));
  const double f = ringWidth();
  QPainterPath ring;
  ring.addRoundedRect(boxRect(), f + areaRadius, f + areaRadius);
  QPainterPath inside;
  inside.addRoundedRect(area_, areaRadius, areaRadius);
  // The inside is cut out of the ring because both fills are translucent and would otherwise mix
  // over the marked area.
  painter.fillPath(ring.subtracted(inside),
                   selected_ ? withAlpha(screenshotMarkColor, 0.35) : withAlpha(Qt::white, 0.85));
  painter.fillPath(inside, withAlpha(screenshotMarkColor, selected_ ? 0.14 : 0.06));
  // A pen is centred on its path, so the path moves in by 1.25 to keep the 2.5 wide edge within
  // the area.
  const double half = edgeWidth / 2;
  painter.setPen(QPen(screenshotMarkColor, edgeWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(area_.adjusted(half, half, -half, -half), areaRadius - half, areaRadius - half);
}

AnnotatedScreenshot::AnnotatedScreenshot(HelpScreenshot screenshot, bool dark, QWidget* parent)
    : QWidget(parent),
      screenshot_(std::move(screenshot)),
      asset_(QStringLiteral(":/") + QString::fromStdString(screenshot_.assetFor(dark))) {
  setObjectName(QStringLiteral("help-faq-example-full-") + QString::fromStdString(screenshot_.id));
  setAccessibleName(QString::fromStdString(screenshot_.title));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // A missing picture leaves the area empty.
  initHelpPictureResources();
  picture_.load(asset_);
  for (std::size_t i = 0; i < screenshot_.marks.size(); ++i) {
    auto* box = new ScreenshotMarkBox(i, this);
    auto* badge = new ScreenshotMarkBadge(static_cast<int>(i) + 1, this);
    badge->setObjectName(QStringLiteral("help-faq-example-badge-%1").arg(i));
    marks_.push_back({box, badge, fadingLayer(*box), fadingLayer(*badge)});
  }
  // Badges over every box, so that a neighbour's ring never covers a number.
  for (const MarkLayer& layer : marks_) layer.badge->raise();
}

// A picture of 1600 by 1000 shown 600 wide is 375 high. A width of zero or less gives 0 instead of
// a division by zero.
int AnnotatedScreenshot::heightForWidth(int width) const {
  if (screenshot_.width <= 0) return 0;
  return static_cast<int>(std::lround(screenshot_.height * width / screenshot_.width));
}

QSize AnnotatedScreenshot::sizeHint() const {
  const int width = static_cast<int>(screenshot_.width / 2);
  return {width, heightForWidth(width)};
}

double AnnotatedScreenshot::scale() const {
  return screenshot_.width > 0 ? width() / screenshot_.width : 0;
}

void AnnotatedScreenshot::setHighlighted(std::optional<std::size_t> index) {
  highlighted_ = index;
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    // An empty optional equals no index, so nothing is selected or dimmed then. An index past the
    // last mark dims them all.
    const bool selected = highlighted_ == i;
    const bool dimmed = highlighted_.has_value() && !selected;
    marks_[i].box->setSelected(selected);
    fadeTo(*marks_[i].boxFade, dimmed ? dimmedOpacity : 1.0);
    fadeTo(*marks_[i].badgeFade, dimmed ? dimmedOpacity : 1.0);
  }
}

void AnnotatedScreenshot::resizeEvent(QResizeEvent*) {
  shown_ = QPixmap();
  placeMarks();
}

void AnnotatedScreenshot::placeMarks() {
  // One scale serves both axes, so the marks fit the picture as long as the layout takes the
  // height from heightForWidth().
  const double s = scale();
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const HelpScreenshotMark& mark = screenshot_.marks[i];
    const QRectF area(mark.left * s, mark.top * s, mark.width * s, mark.height * s);
    marks_[i].box->place(area);
    marks_[i].badge->move(badgeTopLeft(area, mark.badge).toPoint());
  }
}

void AnnotatedScreenshot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(area, pictureRadius, pictureRadius);
  if (!picture_.isNull()) {
    // Scaled once per size, smoothly, at the screen's pixel density.
    const qreal ratio = devicePixelRatioF();
    if (shown_.isNull()) {
      // At a ratio of 2, a widget of 800 by 500 gets a copy of 1600 by 1000 pixels; setting the
      // ratio on the copy makes it draw at 800 by 500 again.
      shown_ = picture_.scaled(size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      shown_.setDevicePixelRatio(ratio);
    }
    painter.save();
    painter.setClipPath(outline);
    painter.drawPixmap(rect(), shown_);
    // Drops the rounded clip, which would otherwise cut off the outer half of the outline's
    // stroke.
    painter.restore();
  }
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
}

}  // namespace kestrova::ui
