#include "app/services/user_defaults.h"

namespace kestrova::app {

const reactive::Provider<std::shared_ptr<QSettings>> userDefaultsProvider(
    "userDefaultsProvider", [](reactive::Ref& ref) {
      ref.keepAlive();
      return std::make_shared<QSettings>(QSettings::IniFormat, QSettings::UserScope, "kestrova", "kestrova");
    });

}  // namespace kestrova::app
