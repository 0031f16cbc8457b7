/*
 * Starts the notice lowered and keeps it alive, so one raised before anyone listens is not lost.
 */
#include "app/state/core/unreadable_database_notice.h"

#include "app/reactive/ref.h"

namespace kestrova::app {

bool UnreadableDatabaseNotice::build(reactive::Ref& ref) {
  ref.keepAlive();
  return false;
}

const reactive::NotifierProvider<UnreadableDatabaseNotice> unreadableDatabaseNoticeProvider(
    "unreadableDatabaseNoticeProvider");

}  // namespace kestrova::app
