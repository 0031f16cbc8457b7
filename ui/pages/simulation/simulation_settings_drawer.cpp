#include "ui/pages/simulation/simulation_settings_drawer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/controls/icon_glyph.h"
#include "ui/results/simulation_config_form.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {

namespace {

constexpr int drawerWidth = 560;
constexpr int fullWidthBelow = 620;

}  // namespace

SimulationSettingsDrawer::SimulationSettingsDrawer(app::reactive::ProviderContainer& container,
                                                   const std::string& planId, QWidget* window)
    : QDialog(window, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("simulation-settings-drawer"));
  setWindowTitle(QStringLiteral("Simulation settings"));
  setAccessibleName(windowTitle());
  auto* column = new QVBoxLayout(this);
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
}

QRect SimulationSettingsDrawer::placement(const QRect& window) {
  const int width = window.width() >= fullWidthBelow ? drawerWidth : window.width();
  return {window.right() + 1 - width, window.top(), width, window.height()};
}

void SimulationSettingsDrawer::showEvent(QShowEvent* event) {
  if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
    setGeometry(placement(QRect(window->mapToGlobal(QPoint(0, 0)), window->size())));
  }
  QDialog::showEvent(event);
}

}  // namespace kestrova::ui
