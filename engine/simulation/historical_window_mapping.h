#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/civil_days.h"
#include "engine/base/date_time.h"
#include "engine/plan/time_span.h"
#include "engine/simulation/historical_path.h"

namespace kestrova::engine {

// The window arithmetic the historical generators share: a period of the plan that ends at a date
// is laid onto the historical calendar from the path's anchor month and measured there, so that a
// period covers every historical month that its length touches.
class HistoricalWindowMapping {
 public:
  HistoricalWindowMapping(std::shared_ptr<HistoricalPath> path, const DateTime& startDate)
      : path_(std::move(path)),
        startDate_(startDate),
        startCalendarDate_(startDate.calendarDate()),
        anchorCalendarDate_(path_->anchorDate().calendarDate()) {}

  // The path months of the period of length `timeSpan` that ends at `date`: the months from the
  // plan's start month to the date's month give its last path month; a whole number of years n
  // covers exactly 12n months, any other span the historical months that its days touch.
  // The generators of a run ask for the same periods in turn: the window the path keeps answers
  // all but the first.
  HistoricalWindow historicalWindow(const DateTime& date, const TimeSpan& timeSpan) const;

  HistoricalPath& path() const { return *path_; }
  const DateTime& startDate() const { return startDate_; }

 private:
  HistoricalWindow workedOutWindow(const DateTime& date, const TimeSpan& timeSpan) const;

  std::shared_ptr<HistoricalPath> path_;
  DateTime startDate_;
  // The calendar dates of the plan's start and of the path's anchor month, read once: every
  // period's window counts months from both.
  civil::Date startCalendarDate_;
  civil::Date anchorCalendarDate_;
};

// The span in years: quarters are 1/4, months 1/12 and days 1/365 of a year.
double spanInYears(const TimeSpan& timeSpan);

}  // namespace kestrova::engine
