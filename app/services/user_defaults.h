#pragma once

#include <QSettings>

#include <memory>

#include "app/reactive/providers.h"

namespace kestrova::app {

// The user's small preferences outside the database: an INI file, kestrova/kestrova.conf in
// the user's configuration folder. Tests put a scratch file in its place.
extern const reactive::Provider<std::shared_ptr<QSettings>> userDefaultsProvider;

}  // namespace kestrova::app
