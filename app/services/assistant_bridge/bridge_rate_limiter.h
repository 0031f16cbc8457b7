#pragma once

#include <chrono>
#include <deque>
#include <functional>

namespace kestrova::app {

// Admits at most 20 requests in any rolling second. It measures on a steady clock, so a wall
// clock set back cannot make old admissions look recent and lock every peer out.
class BridgeRateLimiter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr size_t maxRequests = 20;
  static constexpr std::chrono::microseconds window{1'000'000};

  explicit BridgeRateLimiter(Clock clock = std::chrono::steady_clock::now) : clock_(std::move(clock)) {}

  // Records and admits the request when fewer than 20 were admitted within the last second;
  // a refused request is not recorded.
  bool admit();

 private:
  Clock clock_;
  // Oldest first; never more than maxRequests.
  std::deque<std::chrono::steady_clock::time_point> admitted_;
};

}  // namespace kestrova::app
