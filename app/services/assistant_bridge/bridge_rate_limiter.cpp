#include "app/services/assistant_bridge/bridge_rate_limiter.h"

namespace kestrova::app {

bool BridgeRateLimiter::admit() {
  const auto now = clock_();
  // A time after now can only come from a clock that went back: it no longer counts.
  while (!admitted_.empty() && (now - admitted_.front() > window || admitted_.front() > now)) admitted_.pop_front();
  if (admitted_.size() >= maxRequests) return false;
  admitted_.push_back(now);
  return true;
}

}  // namespace kestrova::app
