#include "app/services/user_defaults.h"

#include <QStandardPaths>

namespace kestrova::app {

const reactive::Provider<std::shared_ptr<QSettings>> userDefaultsProvider(
    "userDefaultsProvider", [](reactive::Ref& ref) {
      ref.keepAlive();
      // The file the program's window reads too: a choice made here is seen there at once.
      const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
      return std::make_shared<QSettings>(folder + QStringLiteral("/kestrova/kestrova.conf"), QSettings::IniFormat);
    });

}  // namespace kestrova::app
