#pragma once

#include <qcoro/qcorotask.h>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

namespace kestrova::app {

// Whether this build checks for updates, and where.
struct AppUpdateInitConfig {
  QString feedUrl;
  bool enabled = false;
};

// The newest release an appcast feed offers: its version and the page to download it from.
struct AppcastRelease {
  QString version;
  QUrl downloadPage;
};

// A feed is usable when it is an https address, or http to localhost or 127.0.0.1 (a local
// development feed), with a host and a path ending in ".xml"; otherwise updates are off.
AppUpdateInitConfig buildUpdateConfig(bool supportedPlatform, const QString& feed);

// Negative, zero or positive as version a is older than, equal to or newer than b, comparing
// the dot-separated numbers ("0.10.0" is newer than "0.9.3"; missing parts count as 0).
int compareVersions(const QString& a, const QString& b);

// The release with the highest version among the feed's items: the version from an item's
// <sparkle:version> (or its enclosure's sparkle:version attribute), the page from its <link>.
// Items without both are skipped. FormatError for text that is not a well-formed feed.
std::optional<AppcastRelease> newestRelease(const QByteArray& feed);

// Checks the feed every hour and when the user asks. A newer release is announced; the user may
// then open its download page in the browser. Nothing downloaded is ever run.
class AppUpdateService : public QObject {
  Q_OBJECT

 public:
  using LinkOpener = std::function<bool(const QUrl&)>;

  AppUpdateService(QString installedVersion, LinkOpener openLink, QObject* parent = nullptr);

  // Starts the hourly checks and a first one; never fails (failures are printed).
  void initialize(const AppUpdateInitConfig& config);
  bool initialized() const { return initialized_; }
  // The menu's check; false when updates are off.
  bool checkForUpdatesInteractively();
  // Opens the release's page in the browser.
  bool openDownloadPage(const AppcastRelease& release) const;

  static constexpr int checkIntervalSeconds = 3600;

 signals:
  // A release newer than the installed one; interactive when the user asked for the check.
  void updateAvailable(const kestrova::app::AppcastRelease& release, bool interactive);
  // An interactive check found nothing newer, or failed.
  void noUpdateFound(bool failed);

 private:
  QCoro::Task<void> check(bool interactive);

  QString installedVersion_;
  LinkOpener openLink_;
  QUrl feed_;
  bool initialized_ = false;
  QTimer schedule_;
  QNetworkAccessManager network_;
};

}  // namespace kestrova::app
