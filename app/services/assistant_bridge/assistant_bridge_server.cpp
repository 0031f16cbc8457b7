/*
 * Takes one JSON-RPC request from each loopback connection and sends back at most one answer.
 * Bytes collect in receive() until a line feed; respond() then has the line parsed on the reader
 * pool, and dispatch() checks the request before the handler gets it. connections_ records which
 * sockets are still being served: code that resumes after a wait looks there first, and finish()
 * does nothing for a socket that is gone from it. bufferedBytes_ has to rise and fall with the
 * lines those entries hold. The port must be bound before the discovery file is written, since the
 * file names it.
 */
#include "app/services/assistant_bridge/assistant_bridge_server.h"

#include <unistd.h>

#include <fstream>
#include <system_error>
#include <vector>

#include <QHostAddress>

#include "app/data/backup/private_file_write.h"
#include "app/services/assistant_bridge/assistant_bridge_error.h"
#include "app/services/assistant_bridge/bridge_protocol.h"
#include "engine/base/errors.h"
#include "engine/base/json_document.h"

namespace kestrova::app {

namespace fs = std::filesystem;
using engine::Json;

namespace {

// The application-support folder, readable by its owner only.
void preparePrivateFolder(const fs::path& directory) {
  fs::create_directories(directory);
  // Set even when the folder already existed: `replace` drops whatever group and other bits it
  // had.
  fs::permissions(directory, fs::perms::owner_all, fs::perm_options::replace);
}

std::optional<std::string> readSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::unique_ptr<AssistantBridgeServer> AssistantBridgeServer::start(
    const fs::path& directory, std::shared_ptr<AssistantBridgeRequestHandler> handler, Limits limits,
    BridgeRateLimiter::Clock clock, workers::WorkerPool& readers) {
  // Plain `new`, because the constructor is private and std::make_unique could not call it.
  std::unique_ptr<AssistantBridgeServer> bridge(
      new AssistantBridgeServer(directory, std::move(handler), limits, std::move(clock), readers));
  if (!bridge->server_.listen(QHostAddress::LocalHost, 0)) {
    throw engine::StateError("The assistant bridge could not listen: " + bridge->server_.errorString().toStdString());
  }
  try {
    preparePrivateFolder(directory);
    bridge->rotateToken();
  } catch (...) {
    bridge->server_.close();
    throw;
  }
  // Connected last, so no request reaches dispatch() before token_ is set. A peer that connects
  // earlier waits in the server's queue until the event loop runs.
  connect(&bridge->server_, &QTcpServer::newConnection, bridge.get(), &AssistantBridgeServer::acceptPending);
  return bridge;
}

AssistantBridgeServer::AssistantBridgeServer(fs::path directory, std::shared_ptr<AssistantBridgeRequestHandler> handler,
                                             Limits limits, BridgeRateLimiter::Clock clock,
                                             workers::WorkerPool& readers)
    : directory_(std::move(directory)),
      handler_(std::move(handler)),
      limits_(limits),
      readers_(readers),
      rateLimiter_(std::move(clock)) {
  server_.setMaxPendingConnections(static_cast<int>(limits_.maxConnections));
}

AssistantBridgeServer::~AssistantBridgeServer() {
  close();
}

// Needs a listening server_, whose port goes into the file. The file is replaced as a whole, so a
// token and a port from different servers never mix in it.
void AssistantBridgeServer::rotateToken() {
  token_ = BridgeToken::generate();
  Json discovery = Json::object();
  discovery["protocol"] = 1;
  discovery["port"] = server_.serverPort();
  discovery["token"] = token_->encoded();
  discovery["pid"] = static_cast<int64_t>(::getpid());
  writePrivateFileAtomically(discoveryFile(), discovery.dump());
}

void AssistantBridgeServer::acceptPending() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (closing_ || connections_.size() >= limits_.maxConnections) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    serve(socket);
  }
}

// Registers the socket before reading from it, because receive() ignores sockets that have no
// entry. The slots take `this` as their context, which lets finish() cut them all with one
// disconnect.
void AssistantBridgeServer::serve(QTcpSocket* socket) {
  auto connection = std::make_unique<Connection>();
  connection->idle.setSingleShot(true);
  connection->idle.setInterval(limits_.idleLimit);
  connect(&connection->idle, &QTimer::timeout, this, [this, socket] { finish(socket); });
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
  // Once the line is complete an error alone does not end the connection; that is left to
  // `disconnected` or to respond().
  connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
    const auto found = connections_.find(socket);
    if (found != connections_.end() && !found->second->answered) finish(socket);
  });
  connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finish(socket); });
  connection->idle.start();
  connections_.emplace(socket, std::move(connection));
  // Bytes that came with the connection itself.
  if (socket->bytesAvailable() > 0) receive(socket);
}

void AssistantBridgeServer::receive(QTcpSocket* socket) {
  const auto found = connections_.find(socket);
  if (found == connections_.end()) return;
  Connection& connection = *found->second;
  // Read even when the line is already complete, so that whatever a peer sends after its first
  // request is drained and dropped.
  const QByteArray chunk = socket->readAll();
  if (connection.answered) return;
  connection.idle.start();
  const qsizetype lineFeed = chunk.indexOf('\n');
  const QByteArrayView kept = lineFeed >= 0 ? QByteArrayView(chunk).first(lineFeed) : QByteArrayView(chunk);
  // Checked before anything is appended, so neither limit is ever passed. With a cap of 1000 bytes
  // and 590 held, a chunk of 500 would make 1090 and ends this connection, not the one holding the
  // 590.
  if (connection.line.size() + kept.size() > limits_.maxLineBytes ||
      bufferedBytes_ + kept.size() > limits_.maxBufferedBytes) {
    finish(socket);
    return;
  }
  connection.line.append(kept);
  bufferedBytes_ += kept.size();
  if (lineFeed < 0) return;
  connection.answered = true;
  connection.idle.stop();
  std::string line = connection.line.toStdString();
  // The count moves from `line` to parsingBytes and bufferedBytes_ stays as it is: the copy handed
  // to the parser still takes up that memory.
  connection.parsingBytes = connection.line.size();
  connection.line = QByteArray();
  // Detached: the frame ends itself once the answer is written or dropped.
  respond(QPointer<QTcpSocket>(socket), std::move(line));
}

// May be called repeatedly for one socket: only the first call finds an entry. The entry and the
// slots go before abort(), which can emit `disconnected` at once and would otherwise lead back
// here.
void AssistantBridgeServer::finish(QTcpSocket* socket, bool graceful) {
  const auto found = connections_.find(socket);
  if (found == connections_.end()) return;
  bufferedBytes_ -= found->second->line.size() + found->second->parsingBytes;
  connections_.erase(found);
  disconnect(socket, nullptr, this, nullptr);
  if (graceful && socket->state() == QAbstractSocket::ConnectedState) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // A peer that never reads its answer cannot keep the socket open.
    QTimer::singleShot(limits_.idleLimit, socket, [socket] { socket->abort(); });
    socket->disconnectFromHost();
    return;
  }
  socket->abort();
  socket->deleteLater();
}

// A socket that finish() has ended lives on until its deferred deletion, so a non-null pointer is
// not enough and the map decides. `self` is tested first because the map belongs to it.
bool AssistantBridgeServer::awaitsAnswer(const QPointer<AssistantBridgeServer>& self,
                                         const QPointer<QTcpSocket>& socket) {
  return self && socket && self->connections_.contains(socket.data());
}

// After each co_await `this` may be gone, so no member is touched until awaitsAnswer() has said
// yes. A line that parses to no request gets no answer, only the graceful close.
QCoro::Task<> AssistantBridgeServer::respond(QPointer<QTcpSocket> socket, std::string line) {
  const QPointer<AssistantBridgeServer> self(this);
  // Named, not temporaries in the co_await: GCC 12 destroys those twice.
  auto parse = [line = std::move(line)] { return bridgeprotocol::parseRequestLine(line); };
  QCoro::Task<std::optional<bridgeprotocol::Request>> parsing = readers_.run(std::move(parse));
  std::optional<bridgeprotocol::Request> request = co_await std::move(parsing);
  // The server or the connection may go while the line is parsed or the handler works: then
  // there is nobody to answer.
  if (!awaitsAnswer(self, socket)) co_return;
  parsed(socket.data());
  if (request) {
    QCoro::Task<std::string> answering = answerFor(std::move(*request));
    const std::string answer = co_await std::move(answering);
    if (!awaitsAnswer(self, socket)) co_return;
    socket->write(answer.data(), static_cast<qint64>(answer.size()));
    socket->flush();
  }
  finish(socket.data(), true);
}

// The socket must still have its entry. parsingBytes is zeroed so that finish() does not subtract
// the same bytes a second time.
void AssistantBridgeServer::parsed(QTcpSocket* socket) {
  Connection& connection = *connections_.at(socket);
  bufferedBytes_ -= connection.parsingBytes;
  connection.parsingBytes = 0;
}

workers::WorkerPool& AssistantBridgeServer::lineReaders() {
  static workers::WorkerPool readers(1);
  return readers;
}

// Turns each failure of dispatch() into an error answer under the request's own id, so respond()
// always has text to write for a parsed request.
QCoro::Task<std::string> AssistantBridgeServer::answerFor(bridgeprotocol::Request request) {
  const std::string idJson = std::move(request.idJson);
  try {
    QCoro::Task<std::string> dispatching = dispatch(std::move(request.object));
    const std::string result = co_await std::move(dispatching);
    co_return bridgeprotocol::successAnswer(idJson, result);
  } catch (const AssistantBridgeError& error) {
    co_return bridgeprotocol::errorAnswer(idJson, error);
  } catch (...) {
    co_return bridgeprotocol::errorAnswer(idJson, AssistantBridgeError(-32603, "Internal error"));
  }
}

QCoro::Task<std::string> AssistantBridgeServer::dispatch(Json request) {
  const auto params = request.find("params");
  const auto method = request.find("method");
  if (params == request.end() || !params->is_object() || method == request.end() || !method->is_string()) {
    throw AssistantBridgeError(-32600, "Invalid request");
  }
  // The order decides which error a peer sees. Malformed envelopes were refused above and use up
  // no allowance, while a wrong token does, because the limiter is asked before the token is
  // compared.
  if (!rateLimiter_.admit()) throw AssistantBridgeError(429, "Too many requests");
  const auto token = params->find("token");
  if (token == params->end() || !token_->matches(*token)) throw AssistantBridgeError(401, "Unauthorized");
  if (closing_) throw AssistantBridgeError(503, "Assistant access is off");
  // The handler outlives this server's frame if the server goes while it works.
  const std::shared_ptr<AssistantBridgeRequestHandler> handler = handler_;
  co_return co_await handler->handle(method->get<std::string>(), std::move(*params));
}

void AssistantBridgeServer::close() {
  if (closing_) return;
  closing_ = true;
  server_.close();
  // The sockets are copied out first, since finish() erases from connections_ and would invalidate
  // the loop's iterator.
  std::vector<QTcpSocket*> open;
  for (const auto& [socket, connection] : connections_) open.push_back(socket);
  for (QTcpSocket* socket : open) finish(socket);
  bufferedBytes_ = 0;
  // Another server may have written the file since: then it stays.
  try {
    const std::optional<std::string> text = readSmallFile(discoveryFile());
    // There is no token when start() failed before making one; then no file can be this server's.
    if (!text || !token_) return;
    const Json discovery = engine::parseJsonDocument(*text);
    const auto token = discovery.find("token");
    if (discovery.is_object() && token != discovery.end() && *token == token_->encoded()) {
      std::error_code ignored;
      fs::remove(discoveryFile(), ignored);
    }
  } catch (const engine::FormatError&) {
    // Not JSON: not ours to remove.
  }
}

}  // namespace kestrova::app
