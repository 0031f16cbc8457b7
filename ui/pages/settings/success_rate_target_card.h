#pragma once

#include <QWidget>
#include <optional>

#include "app/reactive/provider_container.h"

class QLabel;
class QSlider;

namespace kestrova::ui {

// The share of simulated futures a plan must survive. Written as soon as the slider is let go
// (or stepped by keyboard), not during a drag, and not through the page's draft.
class SuccessRateTargetCard : public QWidget {
  Q_OBJECT

 public:
  explicit SuccessRateTargetCard(app::reactive::ProviderContainer& container, QWidget* parent = nullptr);

  // The stored target, a fraction.
  void setTarget(double target);
  void setEnabledForEditing(bool enabled);
  QSlider* slider() const { return slider_; }
  QString percentText() const;

 private:
  void showPercent(int percent);
  void commit(int percent);

  app::reactive::ProviderContainer& container_;
  QSlider* slider_;
  QLabel* percent_;
  int storedPercent_ = 90;
};

// "90% recommended" for the default target, "85%" otherwise.
QString successRateTargetText(int percent);

}  // namespace kestrova::ui
