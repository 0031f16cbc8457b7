#pragma once

#include "engine/base/enum_names.h"

namespace kestrova::app {

// Whether a write reached the encrypted file or lives only in the session database.
enum class PersistenceOutcome { sessionOnly, persisted };

inline constexpr engine::EnumNames<PersistenceOutcome, 2> persistenceOutcomeNames{"PersistenceOutcome",
                                                                                  {"sessionOnly", "persisted"}};

}  // namespace kestrova::app
