#pragma once

#include <string>

#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

// A peer of the bridge server for tests, which run the server on the same event loop.
namespace kestrova::app::testing {

// One connection of a peer: what it received and whether the server closed it.
class BridgePeer {
 public:
  explicit BridgePeer(quint16 port) { socket_.connectToHost(QHostAddress::LocalHost, port); }

  void send(const QByteArray& bytes) { socket_.write(bytes); }

  // Waits until the server closes the connection or `timeoutMs` passes; yields what arrived.
  std::string awaitClose(int timeoutMs = 5000) {
    QEventLoop loop;
    QObject::connect(&socket_, &QTcpSocket::readyRead, &loop, [this] { received_ += socket_.readAll(); });
    QObject::connect(&socket_, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (socket_.state() != QAbstractSocket::UnconnectedState) loop.exec();
    if (socket_.isOpen()) received_ += socket_.readAll();
    return received_.toStdString();
  }
  bool closed() const { return socket_.state() == QAbstractSocket::UnconnectedState; }

 private:
  QTcpSocket socket_;
  QByteArray received_;
};

// Runs the event loop for the time given.
inline void spin(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace kestrova::app::testing
