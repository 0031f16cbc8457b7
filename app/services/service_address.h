#pragma once

#include <QUrl>

namespace kestrova::app {

// Whether the application may talk to a service at `address`: https to any host, or plain http
// only to 127.0.0.1 (the fake services of tests and local development).
bool isAcceptedServiceAddress(const QUrl& address);

}  // namespace kestrova::app
