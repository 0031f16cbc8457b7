/*
 * Rebuilds the state's date from its year, month and day, dropping the time of day.
 */
#include "app/plan/projection_run_anchor.h"

namespace kestrova::app {

engine::DateTime projectionRunAnchor(const engine::CurrentFinancialState& state) {
  const auto date = state.currentDate.calendarDate();
  return engine::DateTime::utc(date.year, date.month, date.day);
}

}  // namespace kestrova::app
