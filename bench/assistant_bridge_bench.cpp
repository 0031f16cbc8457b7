// "plans.list" of the assistant bridge with 100 stored plans: the whole round trip of one peer
// (connect, request line, answer, close) through the real server on 127.0.0.1, and the handler
// alone, so that the cost of the socket and of reading the rows can be told apart.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/data/debug_plan_load_diagnostic_sink.h"
#include "app/data/plans_service.h"
#include "app/services/assistant_bridge/assistant_bridge_handler.h"
#include "app/services/assistant_bridge/assistant_bridge_server.h"
#include "app/services/assistant_bridge/bridge_test_peer.h"
#include "app/store/write_unit_test_support.h"
#include "bench/example_document.h"
#include "engine/plan/financial_plan.h"
#include "source_paths.h"

namespace {

using namespace kestrova;
using namespace kestrova::app;
using engine::Json;
using kestrova::app::testing::waitForTask;
using kestrova::bench::referencePlanWithId;

constexpr int storedPlans = 100;

// A session database with 100 copies of the reference plan.
struct StoredPlans {
  TavorinDatabase db = TavorinDatabase::inMemory();

  StoredPlans() {
    PlansService plans(&db, std::make_shared<DebugPlanLoadDiagnosticSink>(false, nullptr));
    for (int p = 0; p < storedPlans; ++p) waitForTask(plans.create(referencePlanWithId("p" + std::to_string(p))));
  }

  std::shared_ptr<AssistantBridgeHandler> handler() {
    return std::make_shared<AssistantBridgeHandler>(
        &db, AssistantBridgeHandler::Callbacks{.access = [] { return AssistantAccess::readOnly; },
                                               .hasUnsavedEdits = [] { return false; },
                                               .recordActivity = [](const AssistantActivity&) {},
                                               .scheduleRefresh = [] {},
                                               .projector = {},
                                               .reportUnexpectedError = {}});
  }
};

// A folder for the discovery file, removed with everything in it.
struct ScratchFolder {
  ScratchFolder() {
    char pattern[] = "/tmp/kestrova-bridge-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

void BM_PlansListThroughTheServer(benchmark::State& state) {
  StoredPlans stored;
  ScratchFolder folder;
  // Each request a second after the one before: the rate limit is not what is measured here.
  auto seconds = std::make_shared<int64_t>(0);
  const auto start = std::chrono::steady_clock::now();
  auto server = AssistantBridgeServer::start(folder.path, stored.handler(), {},
                                             [seconds, start] { return start + std::chrono::seconds(++*seconds); });
  std::ifstream discoveryFile(folder.path / AssistantBridgeServer::discoveryFileName);
  const Json discovery = Json::parse(discoveryFile);
  const Json request{
      {"jsonrpc", "2.0"}, {"id", 1}, {"method", "plans.list"}, {"params", {{"token", discovery["token"]}}}};
  const QByteArray line = QByteArray::fromStdString(request.dump() + "\n");
  size_t answerBytes = 0;
  for (auto _ : state) {
    kestrova::app::testing::BridgePeer peer(server->port());
    peer.send(line);
    const std::string answer = peer.awaitClose();
    if (answer.find("\"result\"") == std::string::npos) {
      state.SkipWithError("plans.list was not answered");
      break;
    }
    answerBytes = answer.size();
  }
  state.counters["answer_bytes"] = static_cast<double>(answerBytes);
  server->close();
}
BENCHMARK(BM_PlansListThroughTheServer)->Unit(benchmark::kMillisecond);

void BM_PlansListHandlerAlone(benchmark::State& state) {
  StoredPlans stored;
  const auto handler = stored.handler();
  for (auto _ : state) {
    const std::string answer = waitForTask(handler->handle("plans.list", Json::object()));
    benchmark::DoNotOptimize(answer.data());
  }
}
BENCHMARK(BM_PlansListHandlerAlone)->Unit(benchmark::kMillisecond);

}  // namespace
