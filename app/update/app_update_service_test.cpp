/*
 * Tests the update check from its parts up to the whole service: which feed addresses are
 * accepted, how versions compare, which release is picked from a feed, and which signals follow.
 * The service tests fetch a generated appcast from a small HTTP server on the local machine. They
 * connect to a signal, start the service and run an event loop that the signal or a time limit
 * ends.
 */
#include "app/update/app_update_service.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

TEST(AppUpdateConfigTest, OnlySafeFeedsTurnUpdatesOn) {
  struct Case {
    bool platform;
    const char* feed;
    const char* feedUrl;
  };
  // Each row gives the platform support, the feed as configured and the address expected back; an
  // empty address means the feed was refused.
  const Case cases[] = {
      {true, "https://updates.example/kestrova/appcast.xml", "https://updates.example/kestrova/appcast.xml"},
      {true, "  https://updates.example/APPCAST.XML ", "https://updates.example/APPCAST.XML"},
      {true, "http://localhost:8080/appcast.xml", "http://localhost:8080/appcast.xml"},
      {true, "http://127.0.0.1:9/feed.xml", "http://127.0.0.1:9/feed.xml"},
      {true, "http://updates.example/appcast.xml", ""},
      {true, "http://127.0.0.2/appcast.xml", ""},
      {true, "ftp://updates.example/appcast.xml", ""},
      {true, "https://updates.example/appcast.json", ""},
      {true, "https:///appcast.xml", ""},
      {true, "not a url", ""},
      {true, "", ""},
      {false, "https://updates.example/appcast.xml", "https://updates.example/appcast.xml"},
  };
  for (const Case& c : cases) {
    const AppUpdateInitConfig config = buildUpdateConfig(c.platform, c.feed);
    EXPECT_EQ(config.feedUrl.toStdString(), c.feedUrl) << c.feed;
    // The last row shows why both parts are needed: its address is accepted, but the platform
    // keeps updates off.
    EXPECT_EQ(config.enabled, c.platform && *c.feedUrl != '\0') << c.feed;
  }
}

TEST(AppUpdateConfigTest, VersionsCompareByNumber) {
  // Compared as text, "0.10.0" would sort before "0.9.3"; as numbers, 10 is more than 9.
  EXPECT_GT(compareVersions("0.10.0", "0.9.3"), 0);
  EXPECT_EQ(compareVersions("1.2", "1.2.0"), 0);
  EXPECT_LT(compareVersions("1.2.0", "1.2.1"), 0);
  EXPECT_GT(compareVersions("2", "1.99.99"), 0);
}

// Builds a feed whose first item carries its version on the enclosure and whose second uses a
// version element, so both ways of reading it are covered. The last two items have the highest
// versions but no usable page, so they must be skipped. The text lives in a static string: the
// pointer holds only until the next call, and callers here copy it into a QByteArray at once.
const char* appcast(const char* firstVersion, const char* secondVersion) {
  static std::string text;
  text = std::string(R"(<?xml version="1.0"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel>
    <item><title>Old</title><link>https://downloads.example/kestrova/)") +
         firstVersion + R"(</link>
      <enclosure url="https://downloads.example/kestrova-)" +
         firstVersion + R"(.tar.gz" sparkle:version=")" + firstVersion + R"("/></item>
    <item><title>New</title><sparkle:version>)" +
         secondVersion + R"(</sparkle:version>
      <link>https://downloads.example/kestrova/)" +
         secondVersion + R"(</link>
      <enclosure url="https://downloads.example/kestrova-)" +
         secondVersion + R"(.tar.gz"/></item>
    <item><title>No page</title><sparkle:version>9.9.9</sparkle:version></item>
    <item><title>Not a web page</title><sparkle:version>9.9.8</sparkle:version><link>file:///bin/sh</link></item>
  </channel>
</rss>)";
  return text.c_str();
}

TEST(AppcastTest, NewestItemWithAVersionAndAPage) {
  const auto newest = newestRelease(appcast("0.1.5", "0.2.0"));
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->version, "0.2.0");
  EXPECT_EQ(newest->downloadPage, QUrl("https://downloads.example/kestrova/0.2.0"));
  // Now the first item is the newer one, which shows that the version decides and not the
  // position.
  EXPECT_EQ(newestRelease(appcast("0.3.0", "0.2.0"))->version, "0.3.0");
  // A well-formed feed without items gives no release, which is not an error.
  EXPECT_FALSE(newestRelease("<rss><channel></channel></rss>"));
  EXPECT_THROW(newestRelease("<rss><channel><item>"), engine::FormatError);
  EXPECT_THROW(newestRelease("not xml"), engine::FormatError);
  QByteArray deep;
  // The limit is 32 levels, so reading stops at the 33rd start tag, before the missing end tags
  // matter.
  for (int i = 0; i < 40; ++i) deep += "<a>";
  EXPECT_THROW(newestRelease(deep), engine::FormatError);
}

// A feed server on 127.0.0.1 that answers every request with the appcast and records the paths.
class FakeFeed {
 public:
  explicit FakeFeed(QByteArray body) : body_(std::move(body)) {
    // Port 0 lets the system choose a free port, so the address has to be built from serverPort()
    // afterwards.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      QTcpSocket* socket = server_.nextPendingConnection();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray request = socket->readAll();
        // The request line reads "GET /appcast.xml HTTP/1.1", so the second word is the path.
        paths_ << QString::fromLatin1(request.split(' ').value(1));
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
        // Closes only after the pending answer has been written out.
        socket->disconnectFromHost();
      });
    });
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(server_.serverPort()); }
  const QStringList& paths() const { return paths_; }

 private:
  QByteArray body_;
  QTcpServer server_;
  QStringList paths_;
};

TEST(AppUpdateServiceTest, ANewerReleaseIsAnnouncedAndOnlyItsPageOpened) {
  FakeFeed feed(appcast("0.1.0", "0.2.0"));
  QList<QUrl> opened;
  AppUpdateService service("0.1.0", [&](const QUrl& url) {
    opened << url;
    return true;
  });
  std::optional<AppcastRelease> announced;
  bool interactive = false;
  QEventLoop loop;
  QObject::connect(&service, &AppUpdateService::updateAvailable, [&](const AppcastRelease& release, bool asked) {
    announced = release;
    interactive = asked;
    loop.quit();
  });
  // Ends the loop after 10 seconds, so a signal that never comes fails the check below instead of
  // hanging the test.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  // The signal is connected before this call, because the first check starts here.
  service.initialize(buildUpdateConfig(true, feed.url()));
  loop.exec();
  ASSERT_TRUE(announced);
  EXPECT_EQ(announced->version, "0.2.0");
  // A local development feed checks interactively.
  EXPECT_TRUE(interactive);
  EXPECT_TRUE(service.openDownloadPage(*announced));
  EXPECT_EQ(opened, QList<QUrl>{QUrl("https://downloads.example/kestrova/0.2.0")});
  // Exactly one request: the release's page went to the link opener and was not fetched by the
  // service.
  EXPECT_EQ(feed.paths(), QStringList{"/appcast.xml"});
}

TEST(AppUpdateServiceTest, NothingNewerOrABadFeed) {
  FakeFeed feed(appcast("0.1.0", "0.2.0"));
  // Already at the feed's newest version. No link opener is needed, since no page is opened here.
  AppUpdateService current("0.2.0", nullptr);
  std::optional<bool> failed;
  QEventLoop loop;
  QObject::connect(&current, &AppUpdateService::noUpdateFound, [&](bool f) {
    failed = f;
    loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  current.initialize(buildUpdateConfig(true, feed.url()));
  loop.exec();
  // False rather than unset or true: the check ended, and it worked but found nothing newer.
  EXPECT_EQ(failed, false);

  AppUpdateService off("0.1.0", nullptr);
  // Plain http to a host that is not local leaves the configuration disabled, so initialize
  // returns without starting a check.
  off.initialize(buildUpdateConfig(true, "http://updates.example/appcast.xml"));
  EXPECT_FALSE(off.initialized());
  EXPECT_FALSE(off.checkForUpdatesInteractively());
}

}  // namespace
}  // namespace kestrova::app
