/*
 * Builds the settings dialog and animates it in from the window's right edge. The constructor lays
 * out a fixed panel with a header and the scrolled form, and connects the animation to the
 * dialog's geometry. Each showing measures the window, stores the final rectangle in placed_ and
 * starts the slide, whose steps pass placed_ through slidIn.
 */
#include "ui/pages/simulation/simulation_settings_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "ui/controls/icon_glyph.h"
#include "ui/results/simulation_config_form.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr int drawerWidth = 560;
// Between 560 and 620 the drawer takes the whole window, so that no strip narrower than 60 is left
// beside it.
constexpr int fullWidthBelow = 620;
constexpr int slideDuration = 200;

}  // namespace

SimulationSettingsDrawer::SimulationSettingsDrawer(app::reactive::ProviderContainer& container,
                                                   const std::string& planId, QWidget* window)
    : QDialog(window, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("simulation-settings-drawer"));
  setWindowTitle(QStringLiteral("Simulation settings"));
  setAccessibleName(windowTitle());
  // The panel keeps its full size while the window around it widens from the right edge, so
  // that it slides in.
  panel_ = new QWidget(this);
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(Spacing::xl, Spacing::lg, Spacing::xl, Spacing::lg);
  column->setSpacing(Spacing::lg);
  auto* header = new QHBoxLayout;
  header->addWidget(new IconGlyph(IconName::tune, 20));
  QLabel* title = plainLabel(windowTitle());
  title->setProperty("textRole", "title");
  title->setProperty("weight", "semibold");
  header->addWidget(title, 1);
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("simulation-settings-close"));
  close->setText(QStringLiteral("Close"));
  close->setAccessibleName(close->text());
  close->setToolTip(close->text());
  connect(close, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close);
  column->addLayout(header);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  form_ = new SimulationConfigForm(container, planId, SimulationConfigFormLayout::settingsDrawer);
  scroll->setWidget(form_);
  column->addWidget(scroll, 1);

  slide_ = new QVariantAnimation(this);
  slide_->setDuration(slideDuration);
  slide_->setStartValue(0.0);
  slide_->setEndValue(1.0);
  // Ease-out: (0, 0) to (1, 1) through the control points (0, 0) and (0.58, 1).
  QEasingCurve easeOut(QEasingCurve::BezierSpline);
  easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
  slide_->setEasingCurve(easeOut);
  // Reads placed_ at each step, so showEvent has to set it before the animation starts.
  connect(slide_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& progress) { setGeometry(slidIn(placed_, progress.toDouble())); });
}

QRect SimulationSettingsDrawer::placement(const QRect& window) {
  const int width = window.width() >= fullWidthBelow ? drawerWidth : window.width();
  // QRect::right() is left + width - 1, hence the + 1. A window 1100 wide at x 0 has right() 1099,
  // so the drawer starts at 540 and ends at 1099.
  return {window.right() + 1 - width, window.top(), width, window.height()};
}

QRect SimulationSettingsDrawer::slidIn(const QRect& placed, double progress) {
  // Never less than one pixel, so the rectangle is not empty at progress 0. At 0.5 a width of 560
  // shows 280, with the right edge unmoved.
  const int shown = std::clamp(static_cast<int>(std::lround(placed.width() * progress)), 1, placed.width());
  return {placed.right() + 1 - shown, placed.top(), shown, placed.height()};
}

void SimulationSettingsDrawer::showEvent(QShowEvent* event) {
  if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
    placed_ = placement(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    panel_->setGeometry(0, 0, placed_.width(), placed_.height());
    setGeometry(slidIn(placed_, 0));
    // Stopped first, because start() does nothing to an animation that is already running, and a
    // new showing has to slide from the beginning.
    slide_->stop();
    slide_->start();
  }
  QDialog::showEvent(event);
}

}  // namespace kestrova::ui
