#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <QCoro/QCoroTask>

#include "app/services/assistant_bridge/assistant_bridge_request_handler.h"
#include "app/services/assistant_bridge/bridge_protocol.h"
#include "app/services/assistant_bridge/bridge_rate_limiter.h"
#include "app/services/assistant_bridge/bridge_token.h"
#include "app/workers/worker_pool.h"

namespace kestrova::app {

// What one bridge server lets its peers hold.
struct AssistantBridgeLimits {
  // The longest request line, without its line feed.
  int64_t maxLineBytes = 16'777'216;
  // How long a connection may stay silent before its line is complete.
  std::chrono::milliseconds idleLimit{5'000};
  // Open connections at once; one more is closed on arrival.
  size_t maxConnections = 16;
  // Bytes held for all incomplete lines together: nothing is authenticated before its line is
  // complete, so this bounds what other local processes can make the application hold.
  int64_t maxBufferedBytes = 4 * 16'777'216;
};

// The loopback endpoint a local assistant reaches the application through. It listens on
// 127.0.0.1 on a port the system picks, publishes the port and a fresh token in the discovery
// file, and answers one JSON-RPC request per connection after checking the envelope, the rate
// limit and the token. It knows nothing of plans: admitted requests go to the handler. Runs on
// the thread that made it, through its event loop; request lines are parsed on `readers`, so a
// long or hostile line never holds that loop up. Never reused after close().
class AssistantBridgeServer : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* discoveryFileName = "assistant-bridge.json";

  using Limits = AssistantBridgeLimits;

  // Binds, writes the discovery file into `directory` (created 0700 when missing, and kept
  // 0700) and starts accepting. Fails with the error of the bind or of the file; nothing is
  // left listening then. `readers` parses the request lines and must outlive the server.
  static std::unique_ptr<AssistantBridgeServer> start(const std::filesystem::path& directory,
                                                      std::shared_ptr<AssistantBridgeRequestHandler> handler,
                                                      Limits limits = {},
                                                      BridgeRateLimiter::Clock clock = std::chrono::steady_clock::now,
                                                      workers::WorkerPool& readers = lineReaders());
  // One thread for the bridge's lines: a flood of large lines holds the memory of one parse at a
  // time and never the workers of the app's projections.
  static workers::WorkerPool& lineReaders();
  ~AssistantBridgeServer() override;

  quint16 port() const { return server_.serverPort(); }

  // Stops listening, drops every open connection (answers still being prepared are lost) and
  // removes the discovery file while it still holds this server's token. Idempotent; never fails.
  void close();

 private:
  struct Connection {
    QByteArray line;
    // A complete line waiting for its parse: it still counts towards the buffered bytes.
    qsizetype parsingBytes = 0;
    QTimer idle;
    bool answered = false;
  };

  AssistantBridgeServer(std::filesystem::path directory, std::shared_ptr<AssistantBridgeRequestHandler> handler,
                        Limits limits, BridgeRateLimiter::Clock clock, workers::WorkerPool& readers);

  std::filesystem::path discoveryFile() const { return directory_ / discoveryFileName; }
  void rotateToken();
  void acceptPending();
  void serve(QTcpSocket* socket);
  void receive(QTcpSocket* socket);
  // Ends the connection; with `graceful` the answer already written is sent first.
  void finish(QTcpSocket* socket, bool graceful = false);
  // Whether `socket` is still open on a server that is still there.
  static bool awaitsAnswer(const QPointer<AssistantBridgeServer>& self, const QPointer<QTcpSocket>& socket);
  QCoro::Task<> respond(QPointer<QTcpSocket> socket, std::string line);
  // The connection's line has been parsed: its bytes are no longer held.
  void parsed(QTcpSocket* socket);
  QCoro::Task<std::string> answerFor(bridgeprotocol::Request request);
  QCoro::Task<std::string> dispatch(engine::Json request);

  std::filesystem::path directory_;
  std::shared_ptr<AssistantBridgeRequestHandler> handler_;
  Limits limits_;
  workers::WorkerPool& readers_;
  BridgeRateLimiter rateLimiter_;
  std::optional<BridgeToken> token_;
  QTcpServer server_;
  std::unordered_map<QTcpSocket*, std::unique_ptr<Connection>> connections_;
  int64_t bufferedBytes_ = 0;
  bool closing_ = false;
};

}  // namespace kestrova::app
