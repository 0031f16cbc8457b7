/*
 * Shows the success rate target as a slider in whole percent with its value beside it, and writes
 * a changed target to the global settings. A target comes in through setTarget, which records it
 * as a percent and moves the slider silently; it goes out through commit, reached from the
 * slider's own signals. storedPercent_ ties the two paths together: only setTarget changes it, and
 * commit compares with it to skip a write that would change nothing.
 */
#include "ui/pages/settings/success_rate_target_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "app/data/global_settings.h"
#include "app/services/app_error_log.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/app_card.h"
#include "ui/controls/reporting_failure.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int lowestPercent = 70;
constexpr int highestPercent = 100;
constexpr int recommendedPercent = 90;

}  // namespace

QString successRateTargetText(int percent) {
  const QString text = QString::number(percent) + QStringLiteral("%");
  return percent == recommendedPercent ? text + QStringLiteral(" recommended") : text;
}

SuccessRateTargetCard::SuccessRateTargetCard(app::reactive::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::md);
  auto* row = new QHBoxLayout;
  slider_ = new QSlider(Qt::Horizontal, body);
  slider_->setObjectName(QStringLiteral("settings-success-rate-target-slider"));
  slider_->setAccessibleName(QStringLiteral("Success rate target"));
  slider_->setRange(lowestPercent, highestPercent);
  slider_->setSingleStep(1);
  slider_->setPageStep(5);
  // Set before the signals are connected below, so the starting value isn't handled as a choice of
  // the user's.
  slider_->setValue(storedPercent_);
  row->addWidget(slider_, 1);
  percent_ = plainLabel(successRateTargetText(storedPercent_), body);
  percent_->setObjectName(QStringLiteral("settings-success-rate-target-value"));
  percent_->setProperty("weight", "semibold");
  // Reserves room for "90% recommended", so the slider beside it keeps its length when the text
  // shrinks to "89%".
  percent_->setMinimumWidth(percent_->fontMetrics().horizontalAdvance(successRateTargetText(recommendedPercent)));
  row->addWidget(percent_);
  column->addLayout(row);
  auto* note = plainLabel(QStringLiteral("Kestrova does not present results below ") + QString::number(lowestPercent) +
                              QStringLiteral("% as planning advice. At 100%, every tested path succeeded — the "
                                             "future is not guaranteed."),
                          body);
  note->setProperty("textRole", "muted");
  note->setWordWrap(true);
  column->addWidget(note);

  // A drag only moves the shown value; letting go, or a step by keyboard, writes it.
  connect(slider_, &QSlider::valueChanged, this, [this](int percent) {
    showPercent(percent);
    if (!slider_->isSliderDown()) commit(percent);
  });
  connect(slider_, &QSlider::sliderReleased, this, [this] { commit(slider_->value()); });

  auto* card = new AppCard({.title = QStringLiteral("Success rate target"),
                            .subtitle = QStringLiteral("The share of tested futures that must still have money at the "
                                                       "end for a plan to count as working. Simulation results and "
                                                       "the Find Answers page both measure against this."),
                            .child = body});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(card);
}

void SuccessRateTargetCard::setTarget(double target) {
  storedPercent_ = static_cast<int>(app::GlobalSettings::successRatePercent(target));
  // A drag in progress keeps its place under the pointer. The percent recorded above still counts:
  // on release, commit compares the slider's value with it.
  if (slider_->isSliderDown()) return;
  // The slider clamps to 70-100. Without the blocker, a percent of 65 would come back through
  // valueChanged as 70, differ from storedPercent_ and be written as a new target.
  const QSignalBlocker quiet(slider_);
  slider_->setValue(storedPercent_);
  showPercent(storedPercent_);
}

void SuccessRateTargetCard::setEnabledForEditing(bool enabled) {
  slider_->setEnabled(enabled);
}

QString SuccessRateTargetCard::percentText() const {
  return percent_->text();
}

void SuccessRateTargetCard::showPercent(int percent) {
  percent_->setText(successRateTargetText(percent));
}

void SuccessRateTargetCard::commit(int percent) {
  if (percent == storedPercent_) return;
  const auto notifier = container_.notifier(app::globalSettingsProvider);
  // The setting is a fraction, so 85 is written as 0.85; dividing by the integer 100 would give 0.
  // storedPercent_ stays as it is here.
  startReportingFailure(notifier->updateSuccessRateTarget(percent / 100.0), [](const std::exception_ptr& error) {
    app::reportUnexpectedError("Save success rate target", error);
  });
}

}  // namespace kestrova::ui
