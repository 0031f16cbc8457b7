/*
 * Reads an appcast feed and announces a release newer than the installed version.
 * buildUpdateConfig decides whether a feed address is usable; initialize acts on that, starts the
 * repeating timer and runs a first check. Timer, start and user request all go through the same
 * check coroutine, which downloads the feed, has newestRelease pick a release, compares versions
 * and emits a signal.
 */
#include "app/update/app_update_service.h"

#include <qcoro/qcoronetworkreply.h>
#include <QNetworkReply>
#include <QTextStream>
#include <QXmlStreamReader>

#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

bool isLocalDevelopmentFeed(const QUrl& url) {
  const QString host = url.host().toLower();
  return url.scheme() == QLatin1String("http") &&
         (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"));
}

constexpr const char* sparkleNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";
// Feeds are small; a larger answer is not a feed.
constexpr qint64 maximumFeedBytes = 4 * 1024 * 1024;
// An item's children sit at depth 4 (rss, channel, item, child), so ordinary feeds stay far below
// this.
constexpr int maximumFeedDepth = 32;

void printFailure(const QString& what) {
  QTextStream(stderr) << "AppUpdateService initialization failed: " << what << Qt::endl;
}

}  // namespace

// The address is kept as typed apart from outer spaces, and also when the platform is unsupported;
// only `enabled` then turns false.
AppUpdateInitConfig buildUpdateConfig(bool supportedPlatform, const QString& feed) {
  const QString trimmed = feed.trimmed();
  const QUrl url(trimmed, QUrl::StrictMode);
  const bool usable = url.isValid() && !url.host().isEmpty() && url.path().toLower().endsWith(QLatin1String(".xml")) &&
                      (url.scheme() == QLatin1String("https") || isLocalDevelopmentFeed(url));
  const QString feedUrl = usable ? trimmed : QString();
  return {feedUrl, supportedPlatform && !feedUrl.isEmpty()};
}

int compareVersions(const QString& a, const QString& b) {
  const QStringList left = a.trimmed().split(QLatin1Char('.'));
  const QStringList right = b.trimmed().split(QLatin1Char('.'));
  // Runs to the longer of the two: "1.2" against "1.2.0" compares 1 with 1, 2 with 2 and 0 with 0,
  // which is equal.
  for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
    // A part that does not parse as a whole number also counts as 0.
    const qlonglong l = i < left.size() ? left[i].toLongLong() : 0;
    const qlonglong r = i < right.size() ? right[i].toLongLong() : 0;
    if (l != r) return l < r ? -1 : 1;
  }
  return 0;
}

std::optional<AppcastRelease> newestRelease(const QByteArray& feed) {
  QXmlStreamReader xml(feed);
  std::optional<AppcastRelease> newest;
  AppcastRelease item;
  bool inItem = false;
  int depth = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (++depth > maximumFeedDepth) throw engine::FormatError("The update feed is nested too deeply");
      const auto name = xml.name();
      if (name == QLatin1String("item")) {
        inItem = true;
        item = {};
      } else if (inItem && name == QLatin1String("link")) {
        item.downloadPage = QUrl(xml.readElementText().trimmed());
        // readElementText has consumed the end tag, so the branch for end elements will not see it
        // and the depth is lowered here.
        --depth;
      } else if (inItem && name == QLatin1String("version") && xml.namespaceUri() == QLatin1String(sparkleNamespace)) {
        item.version = xml.readElementText().trimmed();
        --depth;
      } else if (inItem && name == QLatin1String("enclosure") && item.version.isEmpty()) {
        // Read only while no version is known, and a later version element overwrites it, so the
        // element wins in either order.
        item.version =
            xml.attributes().value(QLatin1String(sparkleNamespace), QLatin1String("version")).toString().trimmed();
      }
    } else if (xml.isEndElement()) {
      --depth;
      if (xml.name() == QLatin1String("item")) {
        inItem = false;
        const bool pageIsWeb =
            item.downloadPage.scheme() == QLatin1String("https") || item.downloadPage.scheme() == QLatin1String("http");
        // Strictly greater, so the first of several items with the same version is kept.
        if (!item.version.isEmpty() && pageIsWeb && (!newest || compareVersions(item.version, newest->version) > 0)) {
          newest = item;
        }
      }
    }
  }
  // A parse error also ends the loop, so it is checked afterwards. It discards a release found
  // before the broken spot.
  if (xml.hasError())
    throw engine::FormatError("The update feed is not well-formed XML: " + xml.errorString().toStdString());
  return newest;
}

AppUpdateService::AppUpdateService(QString installedVersion, LinkOpener openLink, QObject* parent)
    : QObject(parent), installedVersion_(std::move(installedVersion)), openLink_(std::move(openLink)) {
  schedule_.setInterval(checkIntervalSeconds * 1000);
  // Scheduled checks are not interactive: they signal only when something newer is found.
  connect(&schedule_, &QTimer::timeout, this, [this] { QCoro::connect(check(false), this, [] {}); });
}

void AppUpdateService::initialize(const AppUpdateInitConfig& config) {
  if (!config.enabled) return;
  feed_ = QUrl(config.feedUrl);
  initialized_ = true;
  schedule_.start();
  // With a local development feed the first check counts as interactive, so it also signals when
  // nothing is newer or the check fails.
  QCoro::connect(check(isLocalDevelopmentFeed(feed_)), this, [] {});
}

bool AppUpdateService::checkForUpdatesInteractively() {
  if (!initialized_) return false;
  QCoro::connect(check(true), this, [] {});
  return true;
}

bool AppUpdateService::openDownloadPage(const AppcastRelease& release) const {
  // Without a link opener this gives false.
  return openLink_ && openLink_(release.downloadPage);
}

QCoro::Task<void> AppUpdateService::check(bool interactive) {
  QNetworkRequest request(feed_);
  // A feed that redirects must stay on https (or on the local development host).
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // In milliseconds, so 30 seconds.
  request.setTransferTimeout(30000);
  QNetworkReply* reply = network_.get(request);
  reply->setReadBufferSize(maximumFeedBytes);
  co_await qCoro(reply).waitForFinished();
  // Deletion waits for the event loop, so the reply can still be read below.
  reply->deleteLater();
  try {
    if (reply->error() != QNetworkReply::NoError) {
      throw engine::StateError("The update feed could not be read: " + reply->errorString().toStdString());
    }
    const std::optional<AppcastRelease> newest = newestRelease(reply->read(maximumFeedBytes));
    if (newest && compareVersions(newest->version, installedVersion_) > 0) {
      emit updateAvailable(*newest, interactive);
    } else if (interactive) {
      emit noUpdateFound(false);
    }
  } catch (const std::exception& error) {
    // Failures are printed for every check, but signalled only when the user asked.
    printFailure(QString::fromUtf8(error.what()));
    if (interactive) emit noUpdateFound(true);
  }
}

}  // namespace kestrova::app
