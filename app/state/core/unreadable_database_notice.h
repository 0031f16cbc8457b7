#pragma once

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// Raised when a stored database file could not be opened and was moved aside; the app shell
// tells the user and dismisses it. Alive for the whole process, listened to or not.
class UnreadableDatabaseNotice : public reactive::Notifier<bool> {
 public:
  bool build(reactive::Ref& ref) override;
  void show() { setState(true); }
  void dismiss() { setState(false); }
};

extern const reactive::NotifierProvider<UnreadableDatabaseNotice> unreadableDatabaseNoticeProvider;

}  // namespace kestrova::app
