/*
 * Runs real servers on loopback ports and talks to them through socket peers, checking the exact
 * answer text, the limits and the discovery file. The fixture replaces what would make results
 * vary: a handler that records its calls, a clock that moves only when a test changes `now`, and a
 * one-thread reader pool that a test can hold busy. Idle limits still run on real timers, so those
 * tests wait with spin(), which also gives the server time to notice what a peer did.
 */
#include "app/services/assistant_bridge/assistant_bridge_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "app/data/backup/base64.h"
#include "app/services/assistant_bridge/assistant_bridge_error.h"
#include "app/services/assistant_bridge/bridge_test_peer.h"
#include "app/workers/worker_pool.h"
#include "app/workers/worker_test_support.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;
using engine::Json;
using std::chrono::steady_clock;
using Peer = testing::BridgePeer;
using testing::spin;

// Answers {"ok":true}; the methods "fail.bridge" and "fail.other" fail the two ways a handler can.
class FakeHandler : public AssistantBridgeRequestHandler {
 public:
  // The call is recorded before any failure, so `calls` lists each request that passed the
  // server's checks, failed ones included. As this is a coroutine, the exceptions reach the server
  // where it awaits the result.
  QCoro::Task<std::string> handle(std::string method, Json params) override {
    calls.emplace_back(method, params);
    if (method == "fail.bridge") throw AssistantBridgeError(404, "Plan not found", Json{{"id", "p9"}});
    if (method == "fail.other") throw std::runtime_error("database gone");
    co_return R"({"ok":true})";
  }
  std::vector<std::pair<std::string, Json>> calls;
};

class AssistantBridgeServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the generated name in place of the X's.
    char pattern[] = "/tmp/kestrova-bridge-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // One level below the temporary folder and not created here, so start() has to make it.
    folder = fs::path(pattern) / "kestrova";
  }
  void TearDown() override {
    // The server goes first, while the discovery file that its close() reads and removes is still
    // there.
    server.reset();
    fs::remove_all(folder.parent_path());
  }

  void startServer(AssistantBridgeServer::Limits limits = {}) {
    // The clock reads `now` at each call, so a test moves the server's time just by changing the
    // member.
    server = AssistantBridgeServer::start(
        folder, handler, limits, [this] { return now; }, readers);
  }
  Json discovery() const {
    std::ifstream in(folder / AssistantBridgeServer::discoveryFileName);
    return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  std::string token() const { return discovery()["token"].get<std::string>(); }
  // The token is Json rather than text so that a test can present a number. The default id of 1 is
  // what most expected answers carry.
  std::string request(const std::string& method, const Json& presentedToken, const Json& id = 1) const {
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", {{"token", presentedToken}}}}.dump();
  }
  // The request with a padding member that makes its line exactly `size` bytes long.
  std::string paddedRequest(const std::string& method, size_t size) const {
    // Drops the closing brace, opens the padding member and leaves two bytes for the final quote
    // and brace. For a head of 150 bytes and a size of 590 that is 149 + 8 = 157 bytes, then 431
    // of padding, then 2. `size` must be at least the head's length plus 9, or the subtraction
    // wraps around.
    const std::string head = request(method, token());
    std::string line = head.substr(0, head.size() - 1) + R"(,"pad":")";
    line.append(size - line.size() - 2, 'x');
    return line + "\"}";
  }
  // The answer to one line on a fresh connection; empty when none came.
  std::string exchange(const std::string& line) {
    Peer peer(server->port());
    peer.send(QByteArray::fromStdString(line + "\n"));
    return peer.awaitClose();
  }

  fs::path folder;
  std::shared_ptr<FakeHandler> handler = std::make_shared<FakeHandler>();
  // One hour past the clock's zero, so a test can step back a full hour without going negative.
  steady_clock::time_point now = steady_clock::time_point(std::chrono::hours(1));
  // Where the server parses its lines.
  workers::WorkerPool readers{1};
  // Declared last and so destroyed first: the server uses `readers` and `handler`, and its clock
  // reads `now`.
  std::unique_ptr<AssistantBridgeServer> server;
};

TEST_F(AssistantBridgeServerTest, PublishesPortAndTokenInAFileOnlyTheOwnerCanRead) {
  startServer();
  struct stat file {};
  ASSERT_EQ(::stat((folder / "assistant-bridge.json").c_str(), &file), 0);
  // The mask keeps the set-id and sticky bits too, so the file must have exactly these permissions
  // and no special bit.
  EXPECT_EQ(file.st_mode & 07777, 0600U);
  EXPECT_EQ(file.st_uid, ::getuid());
  struct stat directory {};
  ASSERT_EQ(::stat(folder.c_str(), &directory), 0);
  EXPECT_EQ(directory.st_mode & 07777, 0700U);

  const Json published = discovery();
  std::vector<std::string> keys;
  for (const auto& [key, value] : published.items()) keys.push_back(key);
  // Compares the order as well as the names: the keys come back as rotateToken() inserted them,
  // not sorted.
  EXPECT_EQ(keys, (std::vector<std::string>{"protocol", "port", "token", "pid"}));
  EXPECT_EQ(published["protocol"], 1);
  EXPECT_EQ(published["port"], server->port());
  EXPECT_EQ(published["pid"], ::getpid());
  // 43 characters of 6 bits make 258 bits, room for 32 whole bytes without padding.
  EXPECT_EQ(token().size(), 43U);
  EXPECT_EQ(token().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}

// Each case gets its own connection. Lines that are no acceptable JSON-RPC 2.0 object get silence,
// while a parsed request with a bad envelope, a bad token or a failing handler gets an error under
// its id.
TEST_F(AssistantBridgeServerTest, AnswersEachRequestAsTheProtocolSays) {
  startServer();
  const std::string valid = token();
  // The same token in the standard alphabet with its padding.
  std::string standard = valid;
  for (char& c : standard) c = c == '-' ? '+' : c == '_' ? '/' : c;
  // With one `=` the 43 characters become 44, a multiple of four, and decode to 32 bytes. The
  // wrong-token cases below are built from these bytes.
  const std::string decoded = base64::decode(standard + "=");
  const std::string unauthorized = R"({"code":401,"message":"Unauthorized"})";
  struct Case {
    std::string name;
    std::string line;
    std::string answer;  // empty: no answer at all
  };
  // The ids check that the answer repeats the id's own text: -1.50E+3 comes back unchanged, and so
  // does a number beyond 64 bits. When the id is repeated, the last one at the top level counts
  // and the one inside params does not. The wrong token differs in one bit of its first byte, and
  // the 31 and 33 byte tokens differ only in length.
  const std::vector<Case> cases = {
      {"valid", request("plans.list", valid), R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"},
      {"id as text", request("plans.list", valid, "abc"), R"({"jsonrpc":"2.0","id":"abc","result":{"ok":true}})"},
      {"id as object", request("plans.list", valid, Json{{"k", {1, 2.5}}}),
       R"({"jsonrpc":"2.0","id":{"k":[1,2.5]},"result":{"ok":true}})"},
      {"id absent", Json{{"jsonrpc", "2.0"}, {"method", "m"}, {"params", {{"token", valid}}}}.dump(),
       R"({"jsonrpc":"2.0","id":null,"result":{"ok":true}})"},
      {"id beyond 64 bits",
       R"({"jsonrpc":"2.0","id":123456789012345678901234567890,"method":"m","params":{"token":")" + valid + R"("}})",
       R"({"jsonrpc":"2.0","id":123456789012345678901234567890,"result":{"ok":true}})"},
      {"id with a fraction, refused", R"({"jsonrpc":"2.0","id":-1.50E+3,"method":"m","params":{"token":"no"}})",
       R"({"jsonrpc":"2.0","id":-1.50E+3,"error":)" + unauthorized + "}"},
      {"id repeated",
       R"({"jsonrpc":"2.0","id":1.5,"params":{"id":2.5,"token":")" + valid +
           R"("},"method":"m","id":-98765432109876543210})",
       R"({"jsonrpc":"2.0","id":-98765432109876543210,"result":{"ok":true}})"},
      {"leading white space", "  \t" + request("plans.list", valid),
       R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"},
      {"padded token", request("m", valid + "="), R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"},
      {"standard alphabet", request("m", standard + "="), R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"},
      {"array", "[" + request("m", valid) + "]", ""},
      {"no jsonrpc", Json{{"id", 1}, {"method", "m"}, {"params", {{"token", valid}}}}.dump(), ""},
      {"jsonrpc 1.0", Json{{"jsonrpc", "1.0"}, {"method", "m"}, {"params", {{"token", valid}}}}.dump(), ""},
      {"not JSON", "{\"jsonrpc\": \"2.0\",", ""},
      {"nested too deep",
       R"({"jsonrpc":"2.0","method":"m","params":{"token":")" + valid + R"(","x":)" + std::string(600, '[') +
           std::string(600, ']') + "}}",
       ""},
      {"not UTF-8", "{\"jsonrpc\":\"2.0\",\"method\":\"\xff\",\"params\":{}}", ""},
      {"no params, wrong token", Json{{"jsonrpc", "2.0"}, {"id", 2}, {"method", "m"}}.dump(),
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Invalid request"}})"},
      {"params a list", Json{{"jsonrpc", "2.0"}, {"id", 2}, {"method", "m"}, {"params", Json::array()}}.dump(),
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Invalid request"}})"},
      {"method a number", Json{{"jsonrpc", "2.0"}, {"id", 2}, {"method", 7}, {"params", {{"token", valid}}}}.dump(),
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Invalid request"}})"},
      {"wrong token",
       request("m", base64::encodeUrl(std::string(1, static_cast<char>(decoded[0] ^ 1)) + decoded.substr(1))),
       R"({"jsonrpc":"2.0","id":1,"error":)" + unauthorized + "}"},
      {"31 bytes", request("m", base64::encodeUrl(decoded.substr(0, 31))),
       R"({"jsonrpc":"2.0","id":1,"error":)" + unauthorized + "}"},
      {"33 bytes", request("m", base64::encodeUrl(decoded + "x")),
       R"({"jsonrpc":"2.0","id":1,"error":)" + unauthorized + "}"},
      {"token a number", request("m", 12), R"({"jsonrpc":"2.0","id":1,"error":)" + unauthorized + "}"},
      {"handler's own error", request("fail.bridge", valid),
       R"({"jsonrpc":"2.0","id":1,"error":{"code":404,"message":"Plan not found","data":{"id":"p9"}}})"},
      {"handler's other error", request("fail.other", valid),
       R"({"jsonrpc":"2.0","id":1,"error":{"code":-32603,"message":"Internal error"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now += std::chrono::seconds(2);  // every request in a second of its own
    // An answer ends with a line feed; a case without an answer expects not even that.
    EXPECT_EQ(exchange(c.line), c.answer.empty() ? "" : c.answer + "\n");
  }
  ASSERT_FALSE(handler->calls.empty());
  EXPECT_EQ(handler->calls.front().first, "plans.list");
  // The token is still among the params when the handler gets them.
  EXPECT_EQ(handler->calls.front().second, (Json{{"token", valid}}));
}

// A line is parsed on a worker, never on the event loop's thread: while the readers' thread is
// taken, a hostile line without a token (tens of thousands of objects) waits for it, and once
// the thread is free the line is refused.
TEST_F(AssistantBridgeServerTest, LinesAreParsedOffTheEventLoopThread) {
  startServer();
  workers::testing::PoolHold hold(readers);
  std::string hostile = R"({"jsonrpc":"2.0","id":7,"method":"plans.list","params":{"list":[{})";
  // Starts at 1 because the opening text already holds one object, which makes 50,000 in all. At
  // three bytes each the line stays near 150 KB, far below the length limit, so size is not what
  // refuses it.
  for (int i = 1; i < 50'000; ++i) hostile += ",{}";
  hostile += "]}}";
  Peer waiting(server->port());
  waiting.send(QByteArray::fromStdString(hostile + "\n"));
  // The idle timer stopped when the line was complete, so only the held reader decides how long
  // this peer waits.
  spin(300);
  EXPECT_FALSE(waiting.closed()) << "answered before the line could be parsed";

  hold.release();
  // The envelope is valid, with an object for params and text for the method, so the missing token
  // is what refuses it.
  EXPECT_EQ(waiting.awaitClose(), R"({"jsonrpc":"2.0","id":7,"error":{"code":401,"message":"Unauthorized"}})"
                                  "\n");
  EXPECT_TRUE(handler->calls.empty());
}

TEST_F(AssistantBridgeServerTest, OneConnectionCarriesOneRequest) {
  startServer();
  Peer peer(server->port());
  // Both lines go out in one write. The server cuts the chunk at the first line feed and drops the
  // rest, and it would also drop a second line that arrived later.
  peer.send(QByteArray::fromStdString(request("first", token()) + "\n" + request("second", token()) + "\n"));
  EXPECT_EQ(peer.awaitClose(), R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"
                               "\n");
  ASSERT_EQ(handler->calls.size(), 1U);
  EXPECT_EQ(handler->calls[0].first, "first");
}

// The line feed that exchange() adds is not counted. At 16,777,216 bytes the line equals the limit
// and is answered; one byte more passes it and the connection closes without an answer.
TEST_F(AssistantBridgeServerTest, ALineOfSixteenMebibytesIsTheLongestAnswered) {
  startServer();
  for (const size_t extra : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(extra);
    const std::string line = paddedRequest("big", 16'777'216 + extra);
    ASSERT_EQ(line.size(), 16'777'216 + extra);
    now += std::chrono::seconds(2);
    EXPECT_EQ(exchange(line).empty(), extra == 1);
  }
}

TEST_F(AssistantBridgeServerTest, ASilentPeerIsDroppedAndASlowOneIsNot) {
  startServer({.idleLimit = std::chrono::milliseconds(300)});
  Peer silent(server->port());
  Peer slow(server->port());
  const std::string line = request("slow", token()) + "\n";
  // The slow peer sends a byte every 150 ms for well over the idle limit.
  for (size_t i = 0; i < 6; ++i) {
    // Six bytes, each followed by 150 ms, take about 900 ms, three times the idle limit. The peer
    // survives because each byte restarts its timer.
    slow.send(QByteArray(1, line[i]));
    spin(150);
  }
  EXPECT_TRUE(silent.closed());
  EXPECT_FALSE(slow.closed());
  // Goes on from the seventh character, as the first six were sent in the loop.
  slow.send(QByteArray::fromStdString(line.substr(6)));
  EXPECT_EQ(slow.awaitClose(), R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"
                               "\n");
}

// The requests fall at 0, 10, up to 190 ms on the test's clock, which leaves `now` at 200 ms,
// still within a second of the first.
TEST_F(AssistantBridgeServerTest, TheTwentyFirstRequestInASecondIsRefusedWhateverItsToken) {
  startServer();
  for (int i = 0; i < 20; ++i) {
    // Wrong tokens use up the allowance too.
    EXPECT_NE(exchange(request("m", "wrong")).find("401"), std::string::npos);
    now += std::chrono::milliseconds(10);
  }
  // Even the right token gets 429 here, because the limiter is asked before the token is looked
  // at.
  EXPECT_EQ(exchange(request("m", token())),
            R"({"jsonrpc":"2.0","id":1,"error":{"code":429,"message":"Too many requests"}})"
            "\n");
  // Invalid requests are not counted, and are answered as such.
  EXPECT_NE(exchange(Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "m"}}.dump()).find("-32600"), std::string::npos);
  // A second after the first request the window has room again.
  now += std::chrono::milliseconds(810);
  // The clock is now 200 + 810 = 1,010 ms past the first request, so that one no longer counts.
  EXPECT_NE(exchange(request("m", token())).find("\"result\""), std::string::npos);
}

TEST_F(AssistantBridgeServerTest, AClockThatGoesBackLocksNobodyOut) {
  startServer();
  // All twenty at the same instant, which fills the allowance. After the step back those entries
  // lie an hour in the future and must not block the next request.
  for (int i = 0; i < 20; ++i) exchange(request("m", token()));
  now -= std::chrono::hours(1);
  EXPECT_NE(exchange(request("m", token())).find("\"result\""), std::string::npos);
}

TEST_F(AssistantBridgeServerTest, TheSeventeenthConnectionIsClosed) {
  startServer();
  std::vector<std::unique_ptr<Peer>> open;
  for (int i = 0; i < 16; ++i) open.push_back(std::make_unique<Peer>(server->port()));
  // Lets the server accept all sixteen before the extra peer arrives; otherwise it could be the
  // extra one that gets a place.
  spin(200);
  Peer extra(server->port());
  extra.send(QByteArray::fromStdString(request("m", token()) + "\n"));
  EXPECT_EQ(extra.awaitClose(), "");
  for (const auto& peer : open) EXPECT_FALSE(peer->closed());
  // One leaves, and there is room again.
  open.pop_back();
  // The place is free only once the server has seen the disconnect and dropped its entry.
  spin(200);
  EXPECT_NE(exchange(request("m", token())).find("\"result\""), std::string::npos);
}

TEST_F(AssistantBridgeServerTest, IncompleteLinesTogetherCannotHoldMoreThanTheCap) {
  startServer({.maxLineBytes = 600, .maxBufferedBytes = 1000});
  const std::string line = paddedRequest("m", 590);
  Peer first(server->port());
  // Sent without a line feed, so its 590 bytes stay buffered while the second peer tries.
  first.send(QByteArray::fromStdString(line));
  spin(200);
  // 590 + 500 bytes would pass the cap; each line alone is within its own limit.
  Peer second(server->port());
  second.send(QByteArray(500, ' '));
  EXPECT_EQ(second.awaitClose(), "");
  EXPECT_FALSE(first.closed());
  // A line feed alone completes the line and adds no bytes, so it passes the cap check.
  first.send("\n");
  EXPECT_EQ(first.awaitClose(), R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"
                                "\n");
}

// The count has to last through the wait for the reader and end with the parse. Were the 590 bytes
// never released, the last exchange would need 590 + 590 = 1,180 and be refused under the cap of
// 1000.
TEST_F(AssistantBridgeServerTest, CompleteLinesWaitingForTheirParseStillCountTowardsTheCap) {
  startServer({.maxLineBytes = 600, .maxBufferedBytes = 1000});
  workers::testing::PoolHold hold(readers);
  Peer first(server->port());
  first.send(QByteArray::fromStdString(paddedRequest("m", 590) + "\n"));
  spin(200);
  // The first line waits for the held reader; the second would take both past the cap.
  Peer second(server->port());
  second.send(QByteArray(500, ' '));
  spin(200);
  // Checked before the reader is released, so the refusal can come only from the bytes of the line
  // still waiting, 590 + 500 against 1000.
  EXPECT_TRUE(second.closed());

  hold.release();
  EXPECT_EQ(first.awaitClose(), R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"
                                "\n");
  // Parsed, the first line's bytes are free again.
  EXPECT_EQ(exchange(paddedRequest("m", 590)), R"({"jsonrpc":"2.0","id":1,"result":{"ok":true}})"
                                               "\n");
}

TEST_F(AssistantBridgeServerTest, CloseStopsListeningAndRemovesOnlyItsOwnFile) {
  startServer();
  const quint16 port = server->port();
  server->close();
  // The second call must change nothing.
  server->close();
  EXPECT_FALSE(fs::exists(folder / "assistant-bridge.json"));
  Peer refused(port);
  refused.send(QByteArray::fromStdString(request("m", "t") + "\n"));
  EXPECT_EQ(refused.awaitClose(), "");
  EXPECT_TRUE(handler->calls.empty());

  // A later server has rewritten the file: closing the earlier one leaves it.
  auto earlier = AssistantBridgeServer::start(folder, handler);
  // Writes its own port and token over the earlier server's file in the same folder.
  auto later = AssistantBridgeServer::start(folder, handler);
  EXPECT_NE(earlier->port(), later->port());
  // Finds a token in the file that is not its own and leaves the file, so the later server can
  // still be found.
  earlier->close();
  EXPECT_EQ(discovery()["port"], later->port());
  later->close();
  EXPECT_FALSE(fs::exists(folder / "assistant-bridge.json"));
}

}  // namespace
}  // namespace kestrova::app
