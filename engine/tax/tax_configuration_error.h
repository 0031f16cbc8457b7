#pragma once

#include "engine/base/errors.h"

namespace kestrova::engine {

// Tax rules that exist but cannot be read or are invalid. An invalid-state error, so a handler
// of StateError also catches every tax configuration error.
KESTROVA_DEFINE_ERROR(TaxConfigurationError, StateError);
// A rule pack, a jurisdiction folder or the manifest is missing.
KESTROVA_DEFINE_ERROR(MissingTaxRulePackError, TaxConfigurationError);
// No tax plug-in accepts the household's residency.
KESTROVA_DEFINE_ERROR(UnsupportedTaxJurisdictionError, TaxConfigurationError);

}  // namespace kestrova::engine
