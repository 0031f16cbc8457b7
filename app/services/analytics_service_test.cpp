/*
 * Runs the analytics service with its real client against a small HTTP server on the loopback
 * address, and judges it by the requests that arrive and the marker files left behind. A test
 * launches one or more runs that share the server and the user-data folder, tracks events, and
 * settles the run before looking at the posts, since sending needs the event loop. A table of
 * addresses at the end checks which endpoints are accepted.
 */
#include "app/services/analytics_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/services/service_address.h"
#include "app/store/store_file_test_support.h"
#include "engine/base/json_document.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// An analytics service on 127.0.0.1 that records the body of every POST and answers 204.
class FakeAnalyticsService {
 public:
  FakeAnalyticsService() {
    // Port 0 lets the system choose a free port, which endpoint() then reads back.
    server_.listen(QHostAddress("127.0.0.1"), 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // One signal may stand for several waiting connections, so the loop takes them all.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Each connection has its own buffer, because a request may arrive in several pieces. The
        // handler's copy of the pointer keeps it alive.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
          buffer->append(socket->readAll());
          readRequests(*socket, *buffer);
        });
      }
    });
  }

  std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/events"; }
  const std::vector<engine::Json>& posts() const { return posts_; }

  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const engine::Json& post : posts_) names.push_back(post.at("event").get<std::string>());
    return names;
  }

 private:
  // Handles the complete requests at the front of the buffer and leaves an unfinished one there
  // until more bytes arrive.
  void readRequests(QTcpSocket& socket, QByteArray& buffer) {
    for (;;) {
      const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
      if (headerEnd < 0) return;
      // Header names may come in either case, so the search uses a lower-case copy. The body is
      // cut from the untouched buffer.
      const QByteArray header = buffer.left(headerEnd).toLower();
      const qsizetype lengthAt = header.indexOf("content-length:");
      // "content-length:" is 15 characters long, so for "content-length: 42" the text after it is
      // " 42", trimmed to 42. Without the header the body counts as empty.
      const qsizetype length =
          lengthAt < 0
              ? 0
              : header.mid(lengthAt + 15, header.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
      // The 4 is the blank line's "\r\n\r\n". With the header ending at 100 and a length of 42,
      // the request is complete at 146 bytes.
      if (buffer.size() < headerEnd + 4 + length) return;
      if (header.startsWith("post ")) {
        posts_.push_back(engine::parseJsonDocument(buffer.mid(headerEnd + 4, length).toStdString()));
      }
      // Dropping the handled request puts the next one on the same connection at the start of the
      // buffer.
      buffer.remove(0, headerEnd + 4 + length);
      socket.write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n");
    }
  }

  QTcpServer server_;
  std::vector<engine::Json> posts_;
};

// Runs the event loop until `done` holds, for at most five seconds.
template <typename Condition>
bool processEventsUntil(Condition done) {
  QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more, so a condition met in the last round before the deadline still counts.
  return done();
}

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  FakeAnalyticsService fake;
  ScratchFolder scratch;
  // Must be declared after scratch, which its initialiser uses.
  fs::path userData = scratch.path("support");

  struct Run {
    // The test keeps its own share of the client to watch the pending events.
    std::shared_ptr<HostedAnalyticsClient> client = std::make_shared<HostedAnalyticsClient>();
    std::unique_ptr<AnalyticsService> service;
  };

  // One launch of the application, with its own service and client.
  Run launch(const std::string& key = "A-US-0123456789", const std::string& endpoint = "") {
    Run run;
    // Each launch gets the same folder, so markers carry over from one run to the next.
    run.service = std::make_unique<AnalyticsService>(run.client, [this] { return userData; });
    run.service->initialize(
        {.analyticsAppKey = key, .analyticsEndpoint = endpoint.empty() ? fake.endpoint() : endpoint});
    return run;
  }

  void settle(const Run& run) {
    // A timeout fails the test here but does not stop it.
    EXPECT_TRUE(processEventsUntil([&] { return run.client->pendingEvents() == 0; }));
  }
};

TEST_F(AnalyticsServiceTest, InstalledBeforeLaunchedOnTheFirstLaunchThenOnlyLaunched) {
  {
    // This run ends with the block, so the next launch shares nothing with it but the marker on
    // disk and the server.
    Run first = launch();
    first.service->trackAppLaunch();
    settle(first);
  }
  EXPECT_EQ(fake.eventNames(), (std::vector<std::string>{"app_installed", "app_launched"}));
  EXPECT_TRUE(fs::exists(userData / "analytics_install.marker"));
  EXPECT_EQ(fake.posts()[0].at("appKey"), "A-US-0123456789");
  EXPECT_EQ(fake.posts()[0].at("properties"), engine::Json::object());

  Run second = launch();
  second.service->trackAppLaunch();
  settle(second);
  EXPECT_EQ(fake.eventNames(), (std::vector<std::string>{"app_installed", "app_launched", "app_launched"}));
}

TEST_F(AnalyticsServiceTest, AtMostOneFirstResultPerInstallation) {
  {
    Run first = launch();
    first.service->trackFirstResult(FirstResultKind::projection);
    // Refused by the flag held in memory; the later run's attempt is refused by the marker file.
    first.service->trackFirstResult(FirstResultKind::simulation);
    settle(first);
  }
  Run later = launch();
  later.service->trackFirstResult(FirstResultKind::answer);
  settle(later);
  ASSERT_EQ(fake.eventNames(), (std::vector<std::string>{"first_result"}));
  EXPECT_EQ(fake.posts()[0].at("properties"), (engine::Json{{"kind", "projection"}}));
}

TEST_F(AnalyticsServiceTest, WithoutAKeyOrAnAcceptedAddressNothingIsSentAndNoMarkerMade) {
  // An empty endpoint stands for the fake's address, so the first two cases fail on the key alone
  // and the third on its address.
  for (const auto& [key, endpoint] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {" \t ", ""}, {"A-US-0123456789", "http://localhost:1/events"}}) {
    Run run = launch(key, endpoint);
    EXPECT_FALSE(run.service->isEnabled());
    run.service->trackAppLaunch();
    run.service->trackFirstResult(FirstResultKind::projection);
    run.service->trackEvent("screen_view", {{"destination", "help"}});
    EXPECT_EQ(run.client->pendingEvents(), 0U);
  }
  // claimOnce creates the folder, so its absence shows that no claim was attempted.
  EXPECT_FALSE(fs::exists(userData));
  EXPECT_TRUE(fake.posts().empty());
}

TEST_F(AnalyticsServiceTest, AnUnwritableFolderDropsTheMarkedEventsAndStillSendsTheLaunch) {
  // A file in the folder's place makes each claim fail. "app_launched" needs no claim and is still
  // sent.
  ScratchFolder::write(userData, "a file where the folder should be");
  Run run = launch();
  run.service->trackAppLaunch();
  run.service->trackFirstResult(FirstResultKind::simulation);
  settle(run);
  EXPECT_EQ(fake.eventNames(), (std::vector<std::string>{"app_launched"}));
}

TEST_F(AnalyticsServiceTest, AFailedSendIsSwallowedAndTheQueueMovesOn) {
  QTcpServer closed;
  closed.listen(QHostAddress("127.0.0.1"), 0);
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/events";
  // Closing the server leaves a port number where nothing listens any more.
  closed.close();
  Run run = launch("A-US-0123456789", refused);
  run.service->trackEvent("screen_view", {{"destination", "help"}});
  run.service->trackEvent("screen_view", {{"destination", "settings"}});
  // Two events are queued, so reaching zero shows that the first failure did not hold back the
  // second.
  settle(run);
  EXPECT_TRUE(fake.posts().empty());
}

TEST(ServiceAddressTest, HttpsAnywhereAndPlainHttpOnlyToTheLoopbackAddress) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://events.example.com/v1", true},
      {"http://127.0.0.1:8080/events", true},
      {"http://127.0.0.1/", true},
      {"http://localhost:8080/events", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://127.0.0.2/", false},
      {"http://[::1]:80/", false},
      {"http://events.example.com/", false},
      {"ftp://127.0.0.1/", false},
      {"https://", false},
      {"", false},
      {"https://user:pw@events.example.com/", false},
  };
  for (const auto& [address, accepted] : cases) {
    EXPECT_EQ(isAcceptedServiceAddress(QUrl(QString::fromStdString(address))), accepted) << address;
  }
}

}  // namespace
}  // namespace kestrova::app
