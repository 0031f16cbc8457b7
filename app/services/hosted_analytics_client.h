#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

#include <deque>
#include <string>

#include "engine/base/json.h"

namespace kestrova::app {

// Sends analytics events to the hosted service, one POST at a time in the order they were
// tracked. Each request's body is one JSON object: {"appKey", "event", "properties", "sentAt"}.
// A failed send is printed and dropped, never retried. Lives on the main thread.
class HostedAnalyticsClient {
 public:
  // Refuses a blank key and an address that is neither https nor http to 127.0.0.1 with an
  // ArgumentError.
  void initialize(const std::string& appKey, const QUrl& endpoint);
  void trackEvent(const std::string& name, const engine::Json& properties);

  // Events queued or on their way, for tests that wait for the client to go quiet.
  std::size_t pendingEvents() const { return queue_.size() + (sending_ ? 1 : 0); }

 private:
  void sendNext();

  QNetworkAccessManager network_;
  std::string appKey_;
  QUrl endpoint_;
  std::deque<QByteArray> queue_;
  bool sending_ = false;
};

}  // namespace kestrova::app
