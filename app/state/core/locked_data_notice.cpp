/*
 * Starts the notice lowered and keeps it alive, so one raised before anything listens is not lost.
 */
#include "app/state/core/locked_data_notice.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

bool LockedDataNotice::build(reactive::Ref& ref) {
  ref.keepAlive();
  return false;
}

const reactive::NotifierProvider<LockedDataNotice> lockedDataNoticeProvider("lockedDataNoticeProvider");

}  // namespace kestrova::app
