/*
 * Judges a sign-in's tokens by the service's clock: on a device 60 seconds ahead the drift is 60,
 * which comes off `now` before both expiry checks.
 */
#include "app/services/account/identity_session.h"

#include "app/services/account/json_web_token.h"

namespace kestrova::app {

bool IdentitySession::isValid(const engine::DateTime& now) const {
  const engine::DateTime serviceNow = engine::DateTime::fromMicrosecondsSinceEpoch(
      now.microsecondsSinceEpoch() - clockDrift * engine::DateTime::microsecondsPerSecond, true);
  return !isJsonWebTokenExpired(idToken, serviceNow) && !isJsonWebTokenExpired(accessToken, serviceNow);
}

}  // namespace kestrova::app
