#pragma once

#include <string>

namespace kestrova::app {

// The net worth recorded for one day of the history.
struct NetWorthHistoryPoint {
  std::string day;
  double netWorth = 0;

  bool operator==(const NetWorthHistoryPoint&) const = default;
};

}  // namespace kestrova::app
