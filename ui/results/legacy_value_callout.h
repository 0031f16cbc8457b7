#pragma once

#include <QFrame>
#include <optional>
#include <string>

#include "app/shaping/money_display_mode.h"
#include "engine/api/legacy_value_calculator.h"

class QLabel;

namespace kestrova::ui {

// A legacy value as shown: in today's money divided by the run's last relative inflation index,
// unless that index is 0; in future money as it is.
double legacyDisplayValue(app::MoneyDisplayMode mode, double netOfTaxLegacyValue, double relativeInflationIndex);

struct LegacyValueCalloutInput {
  engine::LegacyValueEstimate estimate;
  double relativeInflationIndex = 1;
  app::MoneyDisplayMode mode = app::MoneyDisplayMode::todayMoney;
  std::optional<engine::LegacyValueEstimate> baselineEstimate;
  // The saved plan's last index; the draft's stands in when absent.
  std::optional<double> baselineRelativeInflationIndex;
};

struct LegacyValueCalloutText {
  std::string value;
  // "+$100K vs saved plan"; none without a saved plan or when the change rounds away.
  std::optional<std::string> change;
  bool changeIsNegative = false;
  std::string note;
};

LegacyValueCalloutText legacyValueCalloutText(const LegacyValueCalloutInput& input);

// What the household would leave after the heirs' income tax on the tax-deferred balance, with
// the change against the saved plan and how it was estimated.
class LegacyValueCallout : public QFrame {
  Q_OBJECT

 public:
  LegacyValueCallout(const LegacyValueCalloutInput& input, QWidget* parent = nullptr);

  QLabel* value() const { return value_; }
  QLabel* change() const { return change_; }
  QLabel* note() const { return note_; }

 private:
  QLabel* value_;
  QLabel* change_ = nullptr;
  QLabel* note_;
};

}  // namespace kestrova::ui
