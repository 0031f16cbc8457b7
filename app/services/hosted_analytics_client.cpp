/*
 * Queues analytics events as finished JSON bodies and posts them one after the other. trackEvent
 * starts sending when nothing is under way; after that each finished reply, failed or not, starts
 * the next until the queue is empty. initialize must come first, since an empty endpoint_ makes
 * trackEvent throw.
 */
#include "app/services/hosted_analytics_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include "app/services/analytics_error_printer.h"
#include "app/services/service_address.h"
#include "engine/base/date_time.h"
#include "engine/base/errors.h"
#include "engine/base/text.h"

namespace kestrova::app {

void HostedAnalyticsClient::initialize(const std::string& appKey, const QUrl& endpoint) {
  if (engine::trim(appKey).empty()) throw engine::ArgumentError("The analytics app key is blank", "appKey");
  if (!isAcceptedServiceAddress(endpoint)) {
    throw engine::ArgumentError("The analytics address must be https, or http to 127.0.0.1", "endpoint");
  }
  // Assigned only after both checks, so a refused call leaves the earlier key and address in
  // place.
  appKey_ = engine::trim(appKey);
  endpoint_ = endpoint;
}

void HostedAnalyticsClient::trackEvent(const std::string& name, const engine::Json& properties) {
  if (endpoint_.isEmpty()) throw engine::StateError("The analytics client is not initialised");
  const engine::Json body = {{"appKey", appKey_},
                             {"event", name},
                             {"properties", properties.is_null() ? engine::Json::object() : properties},
                             {"sentAt", engine::DateTime::now().toUtc().toIso8601String()}};
  queue_.push_back(QByteArray::fromStdString(body.dump()));
  if (!sending_) sendNext();
}

void HostedAnalyticsClient::sendNext() {
  if (queue_.empty()) return;
  sending_ = true;
  QNetworkRequest request(endpoint_);
  request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  // The queue waits for each reply, so a stalled request without a timeout would hold up the rest.
  request.setTransferTimeout(30'000);
  QNetworkReply* reply = network_.post(request, queue_.front());
  queue_.pop_front();
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
      printAnalyticsError("send failed: " + reply->errorString().toStdString());
    }
    // Cleared even when the queue is empty; otherwise the next trackEvent would wait for a reply
    // that never comes.
    sending_ = false;
    sendNext();
  });
}

}  // namespace kestrova::app
