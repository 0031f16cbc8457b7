#include "engine/plan/irmaa_magi_history_entry.h"

#include <cmath>
#include <limits>

#include "engine/base/errors.h"
#include "engine/base/json_read.h"
#include "engine/base/numbers.h"

namespace kestrova::engine {
namespace {

// A missing or non-numeric value reads as NaN, which fails every check of the reader.
double numberOrNan(const Json* value) {
  return value != nullptr && value->is_number() ? jsonread::toDouble(*value) : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

Json IrmaaMagiHistoryEntry::toJson() const {
  Json json = Json::object();
  json["year"] = year;
  json["magi"] = magi;
  json["filingStatus"] = configKey(filingStatus);
  return json;
}

IrmaaMagiHistoryEntry IrmaaMagiHistoryEntry::fromJson(const Json& json) {
  const Json* year = jsonread::find(json, "year");
  const Json* magi = jsonread::find(json, "magi");
  const Json* filingStatus = jsonread::find(json, "filingStatus");

  const double yearValue = numberOrNan(year);
  // Whole numbers beyond the int64 range are refused here rather than overflowing.
  if (!(std::trunc(yearValue) == yearValue && std::fabs(yearValue) < 0x1p63)) {
    throw FormatError("irmaaMagiHistory.year must be a whole year.");
  }
  const double magiValue = numberOrNan(magi);
  if (!(std::isfinite(magiValue) && magiValue >= 0)) {
    throw FormatError("irmaaMagiHistory.magi must be finite and nonnegative.");
  }
  const auto status = filingStatus != nullptr ? tryParseFilingStatusConfigKey(*filingStatus) : std::nullopt;
  if (!status) throw FormatError("irmaaMagiHistory.filingStatus is unsupported.");

  return {toInt64Checked(yearValue), magiValue, *status};
}

}  // namespace kestrova::engine
