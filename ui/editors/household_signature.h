#pragma once

#include <string>

#include "engine/state/user_account_context.h"

namespace kestrova::ui {

// Each member's id, display name and birth year ("sam:Sam:1970,alex:Alex:1972"), "null" without
// a household: what rows built per member depend on.
std::string householdSignature(const engine::UserAccountContext* household);

}  // namespace kestrova::ui
