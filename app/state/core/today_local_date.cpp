/*
 * Drops the time of day by rebuilding the local date from its calendar parts.
 */
#include "app/state/core/today_local_date.h"

namespace kestrova::app {

engine::DateTime todayLocalDate() {
  const auto today = engine::DateTime::now().toLocal().calendarDate();
  return engine::DateTime::local(today.year, today.month, today.day);
}

}  // namespace kestrova::app
