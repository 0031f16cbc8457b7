#pragma once

#include "engine/base/date_time.h"
#include "engine/base/json.h"
#include "engine/plan/time_span.h"

namespace kestrova::engine {

// One projected period: from `start` to the exclusive `end` that calculateEnd gives.
struct Period {
  DateTime start;
  DateTime end;
  TimeSpan timeSpan;

  Period(DateTime start, TimeSpan timeSpan);

  // The midnight at which a period of `timeSpan` from `start` ends: the start of a later month,
  // quarter or year, or n days later. Same kind (UTC or local) as `start`.
  static DateTime calculateEnd(const DateTime& start, const TimeSpan& timeSpan);

  // The period that starts at this one's end and lasts as long.
  Period next() const { return Period(end, timeSpan); }

  Json toJson() const;
};

}  // namespace kestrova::engine
