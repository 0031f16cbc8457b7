#pragma once

#include <functional>

#include "ui/controls/app_card.h"

namespace kestrova::ui {

// Stands in for a projection or a simulation while the household has no member or no recognised
// state: every tax in a run depends on them. "Open Settings" runs `openSettings`.
class TaxProfileRequiredCard : public AppCard {
  Q_OBJECT

 public:
  TaxProfileRequiredCard(std::function<void()> openSettings, QWidget* parent = nullptr);
};

}  // namespace kestrova::ui
