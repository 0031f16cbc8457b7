#pragma once

#include <optional>
#include <string_view>

#include "engine/base/date_time.h"
#include "engine/base/json.h"

namespace kestrova::app {

// The claims of a JSON web token: the middle of its three "."-separated parts, base64url
// (padding optional), UTF-8, a JSON object. Anything else gives none.
std::optional<engine::Json> jsonWebTokenClaims(std::string_view token);

// The "exp" claim, an integer count of seconds since the epoch, when there is one.
std::optional<int64_t> jsonWebTokenExpiry(std::string_view token);

// Expired without claims, without an integer "exp", or when `now` is not before "exp".
bool isJsonWebTokenExpired(std::string_view token, const engine::DateTime& now);

}  // namespace kestrova::app
