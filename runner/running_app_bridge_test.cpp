// The assistant bridge as a local assistant meets it: the program kestrova runs in a process of
// its own with throwaway folders, and a peer finds it through the discovery file alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Bounds the wait for the program's exit as well as the wait for its discovery file.
constexpr int startLimitMs = 60'000;

// One request on a connection of its own; yields the answer line, empty when none came.
QByteArray exchange(quint16 port, const QByteArray& line) {
  // An answer may arrive in pieces, so reading goes on until the peer closes the connection or 10
  // seconds pass without data. The last readAll() takes what was buffered when the connection
  // ended. A failed connection also yields an empty answer, which the final check of the test
  // relies on.
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(10'000)) return {};
  socket.write(line);
  QByteArray answer;
  while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10'000))
    answer += socket.readAll();
  return answer + socket.readAll();
}

// Compact JSON holds no raw line break, so the newline added at the end is the only one and marks
// the end of the request.
QByteArray request(const char* method, const QString& token) {
  return QJsonDocument(
             QJsonObject{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", QJsonObject{{"token", token}}}})
             .toJson(QJsonDocument::Compact) +
         "\n";
}

// The condition is tested before the time limit, so one that already holds succeeds at once. The
// sleep blocks this thread and runs no Qt events, so the condition must come true by outside work,
// here the other process.
bool waitFor(const std::function<bool()>& condition, int limitMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.hasExpired(limitMs)) return false;
    QThread::msleep(50);
  }
  return true;
}

TEST(RunningAppBridgeTest, APeerFindsTheAppThroughTheDiscoveryFileUntilTheAppCloses) {
  // Declared before the process, so the process object is destroyed first and the folder is
  // removed after it.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString config = home.filePath("config");
  const QString data = home.filePath("data");
  ASSERT_TRUE(QDir().mkpath(config + "/kestrova"));
  QFile defaults(config + "/kestrova/kestrova.conf");
  ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
  defaults.write(
      "[General]\nlegal.termsVersionAccepted=2026-10-08\nlegal.termsAcceptedAt=2026-12-01T10:00:00.000Z\n"
      "assistant_access=readOnly\n");
  // Closing flushes the buffered text, so the settings are on disk before the program starts.
  defaults.close();

  QProcess app;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // These paths keep the run out of the user's own folders.
  environment.insert("HOME", home.path());
  environment.insert("XDG_CONFIG_HOME", config);
  environment.insert("XDG_DATA_HOME", data);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  app.setProcessEnvironment(environment);
  app.setProcessChannelMode(QProcess::ForwardedChannels);
  app.start(KESTROVA_PROGRAM, {});
  ASSERT_TRUE(app.waitForStarted());

  const QString discovery = data + "/kestrova/assistant-bridge.json";
  ASSERT_TRUE(waitFor([&] { return QFile::exists(discovery); }, startLimitMs)) << "no discovery file";
  struct stat file {};
  ASSERT_EQ(::stat(QFile::encodeName(discovery).constData(), &file), 0);
  // The mask drops the file type but keeps the special bits along with the permissions; 0600 lets
  // only the owner read the token.
  EXPECT_EQ(file.st_mode & 07777, 0600U);
  EXPECT_EQ(file.st_uid, ::getuid());
  struct stat folder {};
  ASSERT_EQ(::stat(QFile::encodeName(data + "/kestrova").constData(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700U);

  QFile discoveryFile(discovery);
  ASSERT_TRUE(discoveryFile.open(QIODevice::ReadOnly));
  // Text that is not JSON gives an empty object, so the port becomes 0 and the check below stops
  // the test.
  const QJsonObject published = QJsonDocument::fromJson(discoveryFile.readAll()).object();
  const auto port = static_cast<quint16>(published.value("port").toInt());
  const QString token = published.value("token").toString();
  ASSERT_NE(port, 0);
  EXPECT_EQ(token.size(), 43);

  // A fresh store: no plans yet.
  EXPECT_EQ(exchange(port, request("plans.list", token)), R"({"jsonrpc":"2.0","id":1,"result":{"plans":[]}})"
                                                          "\n");
  QString wrong = token;
  // Changes one character and keeps the length: a leading A becomes B, and any other first
  // character becomes A.
  wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
  EXPECT_EQ(exchange(port, request("plans.list", wrong)),
            R"({"jsonrpc":"2.0","id":1,"error":{"code":401,"message":"Unauthorized"}})"
            "\n");

  // Quitting runs the close sequence, which stops the bridge before the window goes.
  app.terminate();
  ASSERT_TRUE(app.waitForFinished(startLimitMs));
  // terminate() sends SIGTERM here; a process killed by that signal would report CrashExit, so a
  // normal exit shows it was handled.
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(discovery));
  // The port is read from before the exit; with nothing listening there, the connection fails.
  EXPECT_TRUE(exchange(port, request("plans.list", token)).isEmpty());
}

}  // namespace
