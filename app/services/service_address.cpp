/*
 * Judges an address by its parts; one that carries a user name or password is refused even over
 * https.
 */
#include "app/services/service_address.h"

namespace kestrova::app {

bool isAcceptedServiceAddress(const QUrl& address) {
  if (!address.isValid() || address.host().isEmpty() || !address.userInfo().isEmpty()) return false;
  if (address.scheme() == "https") return true;
  return address.scheme() == "http" && address.host() == "127.0.0.1";
}

}  // namespace kestrova::app
