/*
 * Tells whether a calendar day has a recorded snapshot, without rebuilding the state stored in it.
 */
#include "app/data/current_financial_state_service.h"

#include "app/data/row_time_texts.h"

namespace kestrova::app {

bool CurrentFinancialStateService::snapshotExistsForDay(const engine::DateTime& date) const {
  return repository_.getSnapshotForDay(calendarDayText(date)).has_value();
}

}  // namespace kestrova::app
