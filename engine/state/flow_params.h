#pragma once

#include <optional>
#include <string>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"
#include "engine/state/date_anchor.h"
#include "engine/state/entity.h"

namespace kestrova::engine {

// What every income and expense is built from: a yearly amount paid at a frequency, owned by one
// member, growing or following inflation, between dates or anchors.
struct FlowParams {
  std::string id;
  std::string name;
  double value = 0;
  double annualAmount = 0;
  Frequency frequency = Frequency::monthly;
  EntityPtr generatedFrom;
  std::optional<double> inflationAdjustedValue;  // defaults to value
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
  std::optional<std::string> ownerId;
  std::optional<double> annualGrowthRate;
  bool isInflationAdjusted = false;
  std::optional<DateTime> inflationBaseDate;
  std::optional<DateAnchor> startAnchor;
  std::optional<DateAnchor> endAnchor;
};

}  // namespace kestrova::engine
