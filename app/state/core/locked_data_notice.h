#pragma once

#include "app/reactive/notifier.h"
#include "app/reactive/providers.h"

namespace kestrova::app {

// Up while the system keyring that holds the database key fails or does not answer: the stored
// data can be neither read nor written, and changes stay in this session. The app shell tells
// the user. Alive for the whole process, listened to or not.
class LockedDataNotice : public reactive::Notifier<bool> {
 public:
  bool build(reactive::Ref& ref) override;
  void raise() { setState(true); }
  void clear() { setState(false); }
};

extern const reactive::NotifierProvider<LockedDataNotice> lockedDataNoticeProvider;

}  // namespace kestrova::app
