/*
 * Runs the bridge as a whole against scratch folders: a real server listens on a local port and a
 * peer sends it lines of JSON. A test sets the access choice, waits until the bridge has settled,
 * then takes port and token from the discovery file to make its calls. The first fixture covers
 * the life of the server, the activity list, the reload after a commit and the projector. The
 * second one replaces the projection runner with a fixed one-year run, so that whole answers can
 * be compared as text.
 */
#include "app/state/bridge/assistant_bridge_provider.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <QSettings>

#include "app/plan/projection_run_anchor.h"
#include "app/services/application_support_folder.h"
#include "app/services/assistant_bridge/bridge_test_peer.h"
#include "app/services/user_defaults.h"
#include "app/state/bridge/assistant_access_setting.h"
#include "app/state/bridge/assistant_activity_log.h"
#include "app/state/bridge/assistant_plan_projector.h"
#include "app/state/core/state_test_support.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_dirty_provider.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/projection/projection_runner_provider.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;
using engine::Json;
using testing::runQueuedTurns;
using testing::waitForOutcome;

// A scratch support folder and user defaults file, made before the container that uses them.
struct ScratchFolders {
  ScratchFolders() {
    // mkdtemp writes the final name over the six X characters, so the pattern has to be a writable
    // array, and it names the folder only after the call.
    char pattern[] = "/tmp/kestrova-bridge-state-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    // An ini file inside the scratch folder keeps the tests away from the settings of the user who
    // runs them.
    defaults =
        std::make_shared<QSettings>(QString::fromStdString((root / "kestrova.conf").string()), QSettings::IniFormat);
  }
  ~ScratchFolders() { fs::remove_all(root); }
  fs::path root;
  std::shared_ptr<QSettings> defaults;
};

// The order of the bases matters: defaults and root are passed to StateTest's constructor, so
// ScratchFolders has to be built first. Destruction runs the other way round, so the folder is
// removed only after StateTest has gone.
class AssistantBridgeStateTest : public ScratchFolders, public testing::StateTest {
 protected:
  AssistantBridgeStateTest()
      : testing::StateTest({userDefaultsProvider.overrideWithValue(defaults),
                            applicationSupportFolderProvider.overrideWithValue(root / "support")}) {}

  fs::path discoveryFile() const { return root / "support" / AssistantBridgeServer::discoveryFileName; }
  // Reads the file anew on each call, because every restart of the server writes another port and
  // token.
  Json discovery() const {
    std::ifstream in(discoveryFile());
    return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  // The bridge's value once it settled; -1 for an error.
  int bridgeRunning() {
    const auto outcome = waitForOutcome(container->readFuture(assistantBridgeProvider));
    // The bool turns into 0 or 1, which leaves -1 free to mean an error.
    return outcome.hasValue() ? outcome.value() : -1;
  }
  void choose(AssistantAccess access) {
    container->notifier(assistantAccessSettingProvider)->set(access);
    // The bridge rebuilds in response to the published choice; the queued turns let that get under
    // way before a test asks for the outcome.
    runQueuedTurns();
  }
  std::string call(const std::string& method, Json params = Json::object()) {
    // Adds the token of the server now running, so the params have to be an object; a request with
    // any other kind of params goes through exchange in the derived fixture. The result is what
    // the peer received until the connection closed, including the line end.
    params["token"] = discovery()["token"];
    testing::BridgePeer peer(static_cast<quint16>(discovery()["port"].get<int>()));
    const Json request{{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", params}};
    peer.send(QByteArray::fromStdString(request.dump() + "\n"));
    return peer.awaitClose();
  }
};

// Each row gets a container of its own, because the setting reads the store only when it is built.
// The last four rows differ from a valid name by letter case, by a leading space or by having no
// text, and must all read as off.
TEST_F(AssistantBridgeStateTest, OnlyTheExactNamesOfTheChoicesStartTheServer) {
  const struct {
    std::optional<const char*> stored;
    AssistantAccess access;
  } cases[] = {
      {std::nullopt, AssistantAccess::off},    {"off", AssistantAccess::off},
      {"readOnly", AssistantAccess::readOnly}, {"readWrite", AssistantAccess::readWrite},
      {"readonly", AssistantAccess::off},      {"ReadWrite", AssistantAccess::off},
      {" readOnly", AssistantAccess::off},     {"", AssistantAccess::off},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)"));
    // The rows share one store, so the value of the row before has to go; a row without a stored
    // value would otherwise inherit it.
    defaults->remove("assistant_access");
    if (c.stored) defaults->setValue("assistant_access", *c.stored);
    auto fresh = makeContainer({userDefaultsProvider.overrideWithValue(defaults),
                                applicationSupportFolderProvider.overrideWithValue(root / "support")});
    EXPECT_EQ(waitForOutcome(fresh->readFuture(assistantAccessSettingProvider)).value(), c.access);
    const bool running = waitForOutcome(fresh->readFuture(assistantBridgeProvider)).value();
    EXPECT_EQ(running, c.access != AssistantAccess::off);
    // The discovery file has to be there exactly when the bridge says it is running.
    EXPECT_EQ(fs::exists(discoveryFile()), running);
    // Dropping the container disposes the bridge, and its dispose callback closes the server. The
    // turns let queued work finish before the file is looked for.
    fresh.reset();
    runQueuedTurns();
    EXPECT_FALSE(fs::exists(discoveryFile())) << "the container's end stops the server";
  }
}

TEST_F(AssistantBridgeStateTest, EachChoiceIsStoredAndRestartsOrStopsTheServer) {
  // Nothing is stored yet, so the bridge settles at 0 without starting a server.
  EXPECT_EQ(bridgeRunning(), 0);
  EXPECT_FALSE(fs::exists(discoveryFile()));

  choose(AssistantAccess::readOnly);
  EXPECT_EQ(defaults->value("assistant_access").toString(), "readOnly");
  ASSERT_EQ(bridgeRunning(), 1);
  struct stat file {};
  ASSERT_EQ(::stat(discoveryFile().c_str(), &file), 0);
  // The mask drops the file type and keeps the permission bits. With 0600 only the owner can read
  // or write the file, which matters because it holds the token.
  EXPECT_EQ(file.st_mode & 07777, 0600U);
  const Json readOnly = discovery();
  EXPECT_EQ(readOnly["token"].get<std::string>().size(), 43U);

  choose(AssistantAccess::readWrite);
  EXPECT_EQ(defaults->value("assistant_access").toString(), "readWrite");
  ASSERT_EQ(bridgeRunning(), 1);
  const Json readWrite = discovery();
  // A new port and token show that a second server was started, and that the first did not just
  // carry on with a wider access.
  EXPECT_NE(readWrite["port"], readOnly["port"]);
  EXPECT_NE(readWrite["token"], readOnly["token"]);

  choose(AssistantAccess::off);
  EXPECT_EQ(defaults->value("assistant_access").toString(), "off");
  EXPECT_EQ(bridgeRunning(), 0);
  EXPECT_FALSE(fs::exists(discoveryFile()));
}

TEST_F(AssistantBridgeStateTest, ServerThatCannotStartLeavesTheErrorAndChoosingAgainRetries) {
  // A file where the support folder should be: the discovery file cannot be written.
  std::ofstream(root / "support") << "in the way";
  choose(AssistantAccess::readOnly);
  EXPECT_EQ(bridgeRunning(), -1);
  // Removing the obstacle retries nothing by itself. The next choice does, because the bridge
  // watches the setting and builds again.
  fs::remove(root / "support");
  choose(AssistantAccess::readWrite);
  EXPECT_EQ(bridgeRunning(), 1);
  EXPECT_TRUE(fs::exists(discoveryFile()));
}

TEST_F(AssistantBridgeStateTest, StopClosesTheServerOnceAndKeepsTheValue) {
  choose(AssistantAccess::readOnly);
  ASSERT_EQ(bridgeRunning(), 1);
  const auto bridge = container->notifier(assistantBridgeProvider);
  bridge->stop();
  EXPECT_FALSE(fs::exists(discoveryFile()));
  // The 1 is the last published outcome and no live check: stop closes the server without
  // publishing a state.
  EXPECT_EQ(bridgeRunning(), 1);
  bridge->stop();
  EXPECT_EQ(bridgeRunning(), 1);
}

TEST_F(AssistantBridgeStateTest, ActivityListKeepsTheNewestTwentyNewestFirst) {
  const auto log = container->notifier(assistantActivityLogProvider);
  std::vector<AssistantActivity> list;
  // One more than the capacity of 20: action 21 ends up first, action 1 drops off, and action 2 is
  // the oldest one left.
  for (int i = 1; i <= 21; ++i) list = log->record({engine::DateTime::utc(2026, 1, 1), "action " + std::to_string(i)});
  ASSERT_EQ(list.size(), 20U);
  EXPECT_EQ(list.front().description, "action 21");
  EXPECT_EQ(list.back().description, "action 2");
  EXPECT_EQ(container->read(assistantActivityLogProvider).size(), 20U);
}

TEST_F(AssistantBridgeStateTest, PeerListsTheStoredPlansAndItsActionIsInTheActivityList) {
  storePlan(engine::FinancialPlan::empty("p1", "Retire at 60", engine::DateTime::utc(2031, 1, 1),
                                         engine::DateTime::utc(2060, 12, 31)));
  choose(AssistantAccess::readOnly);
  ASSERT_EQ(bridgeRunning(), 1);
  const Json answer = Json::parse(call("plans.list"));
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  EXPECT_NE(answer["result"].dump().find("Retire at 60"), std::string::npos);
  // The entry comes from the server through the recordActivity callback, so a list with something
  // in it shows that the way back into the container works.
  EXPECT_FALSE(container->read(assistantActivityLogProvider).empty());
}

TEST_F(AssistantBridgeStateTest, CommitReloadsThePlansOnlyOnceNoPlanHasUnsavedEdits) {
  storePlan(engine::FinancialPlan::empty("p1", "Before", engine::DateTime::utc(2031, 1, 1),
                                         engine::DateTime::utc(2060, 12, 31)));
  ASSERT_EQ(settled(plansProvider).front()->name, "Before");
  // The listener keeps plansProvider in use, so the reads further down see the list it has
  // published and not one built just for them.
  auto subscription = container->listen(plansProvider, [](const auto&, const auto&) {});
  choose(AssistantAccess::readWrite);
  ASSERT_EQ(bridgeRunning(), 1);
  const Json renamed = engine::FinancialPlan::empty("p1", "After", engine::DateTime::utc(2031, 1, 1),
                                                    engine::DateTime::utc(2060, 12, 31))
                           .toJson();
  // A commit has to quote the revision it is based on, and the listing is where a peer gets it.
  const Json listed = Json::parse(call("plans.list"));
  ASSERT_TRUE(listed.contains("result")) << listed.dump();
  const Json change{{"id", "p1"},
                    {"op", "upsert"},
                    {"baseLastModified", listed["result"]["plans"][0]["lastModified"]},
                    {"plan", renamed}};
  // The commit has to come before the plan is marked dirty, since a commit made while a plan has
  // unsaved edits is refused.
  const Json answer = Json::parse(call("plans.commit", {{"changes", Json::array({change})}}));
  ASSERT_TRUE(answer.contains("result")) << answer.dump();

  // A plan became dirty before the reload: the screens keep their list until the edits go.
  container->notifier(planDirtyProvider)->markDirty("p1");
  // Gives the scheduled reload time to run. The store already holds After, so a list that still
  // says Before shows that the reload is being held back.
  testing::spin(500);
  EXPECT_EQ(container->read(plansProvider).value().front()->name, "Before");
  container->notifier(planDirtyProvider)->markClean("p1");
  // No second commit is made: the waiting reload goes ahead once the plan is clean.
  testing::spin(100);
  EXPECT_EQ(container->read(plansProvider).value().front()->name, "After");
}

TEST_F(AssistantBridgeStateTest, ProjectorRunsTheStoredPlanThroughTheApplicationsRunnerFromTheStatesAnchor) {
  // Stores a household of one user, which the runner is expected to receive further down.
  storeSettings(GlobalSettings{}.copyWith({.userContext = std::make_shared<const engine::UserAccountContext>(
                                               testing::household({testing::member("u1", 1970, 3)}, "u1"))}));
  struct Call {
    std::string planName;
    HouseholdPtr household;
    engine::DateTime runStart;
  };
  // The list is held by a shared pointer, so the test sees what the runner's copy of the lambda
  // records.
  auto calls = std::make_shared<std::vector<Call>>();
  auto projecting = makeContainer({projectionRunnerProvider.overrideWithValue(
      [calls](engine::FinancialPlanPtr plan, std::shared_ptr<const engine::CurrentFinancialState>,
              HouseholdPtr household, engine::DateTime runStart) -> QCoro::Task<PlanProjectionRunPtr> {
        calls->push_back({plan->name, household, runStart});
        // An otherwise bare run; its runId is how the test recognises that the projector returned
        // this very run.
        co_return std::make_shared<const engine::PlanProjectionRun>(
            engine::PlanProjectionRun{.runId = "assistant",
                                      .baseSnapshot = engine::FinancialSnapshot{.date = runStart},
                                      .startDate = runStart,
                                      .endDate = runStart,
                                      .runDate = runStart});
      })});
  const AssistantPlanProjector projector = projecting->read(assistantPlanProjectorProvider);
  const auto run = waitForOutcome(projector(engine::FinancialPlan::empty(
      "p1", "Retire at 60", engine::DateTime::utc(2031, 1, 1), engine::DateTime::utc(2060, 12, 31))));
  ASSERT_TRUE(run.hasValue());
  EXPECT_EQ(run.value().runId, "assistant");
  ASSERT_EQ(calls->size(), 1U);
  EXPECT_EQ(calls->front().planName, "Retire at 60");
  ASSERT_TRUE(calls->front().household);
  EXPECT_EQ(calls->front().household->users.size(), 1U);
  // The expected start is derived from the state this container provides, so the check does not
  // depend on a fixed date.
  const CurrentFinancialStatePtr state = waitForOutcome(projecting->readFuture(currentFinancialStateProvider)).value();
  EXPECT_EQ(calls->front().runStart, projectionRunAnchor(*state));
}

}  // namespace
}  // namespace kestrova::app

namespace kestrova::app {
namespace {

// A run of one year: 150 in all at an inflation index of 1.5, which is 100 in today's money.
PlanProjectionRunPtr oneYearRun(engine::DateTime runStart) {
  engine::PlanProjectionRun run{.runId = "assistant",
                                .baseSnapshot = engine::FinancialSnapshot{.date = runStart},
                                .startDate = runStart,
                                .endDate = runStart,
                                .runDate = runStart};
  // Nothing here gives a cash flow, and the projection answer expected below accordingly has null
  // for it.
  run.summaries.push_back({.period = engine::Period(engine::DateTime::utc(2031), engine::TimeSpan::year()),
                           .networthByOwner = {{"u1", 100}, {"shared", 50}},
                           .relativeInflationIndex = 1.5,
                           .netTaxAmount = 7});
  return std::make_shared<const engine::PlanProjectionRun>(std::move(run));
}

// A peer of the running bridge sees the whole application behind it: the stored plans, the
// access choice and the unsaved-edits flag, each answer exactly as the protocol says.
class AssistantBridgePeerTest : public AssistantBridgeStateTest {
 protected:
  AssistantBridgePeerTest() {
    // Replaces the container the base fixture made. The two scratch overrides are repeated so that
    // this one also stays inside the scratch folder.
    container = makeContainer(
        {userDefaultsProvider.overrideWithValue(defaults),
         applicationSupportFolderProvider.overrideWithValue(root / "support"),
         projectionRunnerProvider.overrideWithValue(
             [](engine::FinancialPlanPtr, std::shared_ptr<const engine::CurrentFinancialState>, HouseholdPtr,
                engine::DateTime runStart) -> QCoro::Task<PlanProjectionRunPtr> { co_return oneYearRun(runStart); })});
  }

  // The answer to a request line of our own.
  std::string exchange(const Json& request) {
    // Unlike call, this adds nothing to the request, so a test can send a wrong token or params
    // that are not an object.
    testing::BridgePeer peer(static_cast<quint16>(discovery()["port"].get<int>()));
    peer.send(QByteArray::fromStdString(request.dump() + "\n"));
    return peer.awaitClose();
  }
};

Json plan(const std::string& id, const std::string& name) {
  // Uses the same dates as the plans the tests store, so an equal id and name give the very text
  // of the stored plan.
  return engine::FinancialPlan::empty(id, name, engine::DateTime::utc(2031, 1, 1), engine::DateTime::utc(2060, 12, 31))
      .toJson();
}

Json upsert(const std::string& id, const Json& document, const Json& baseLastModified = nullptr) {
  Json change{{"id", id}, {"op", "upsert"}, {"plan", document}};
  // Without a base revision the key is left out of the change altogether; it is not sent as null.
  if (!baseLastModified.is_null()) change["baseLastModified"] = baseLastModified;
  return Json{{"changes", Json::array({change})}};
}

// The order of the phases matters: the revision taken from the read-only listing is quoted by the
// commits of the read-write phase, after the server has restarted.
TEST_F(AssistantBridgePeerTest, EachAnswerOfTheRunningApplication) {
  storePlan(engine::FinancialPlan::empty("p1", "Retire at 60", engine::DateTime::utc(2031, 1, 1),
                                         engine::DateTime::utc(2060, 12, 31)));
  choose(AssistantAccess::readOnly);
  ASSERT_EQ(bridgeRunning(), 1);
  const std::string storedText = plan("p1", "Retire at 60").dump();
  const Json listed = Json::parse(call("plans.list"));
  ASSERT_TRUE(listed.contains("result")) << listed.dump();
  ASSERT_EQ(listed["result"]["plans"].size(), 1U);
  EXPECT_EQ(listed["result"]["plans"][0]["plan"].dump(), storedText);
  const Json lastModified = listed["result"]["plans"][0]["lastModified"];

  // Builds the whole answer line of an error: the id is 1 as in each request here, data is present
  // only when given, and the line end is part of the comparison.
  const auto error = [](int code, const char* message, std::optional<Json> data = std::nullopt) {
    Json answer{{"jsonrpc", "2.0"}, {"id", 1}, {"error", {{"code", code}, {"message", message}}}};
    if (data) answer["error"]["data"] = *data;
    return answer.dump() + "\n";
  };
  // The projected year is the fixture's run: 100 + 50 gives a net worth of 150, 150 / 1.5 gives
  // 100 in today's money, and the tax is 7. The malformed commit has to get the read-only error
  // and not one about its changes, so the access is checked before the changes are examined.
  const struct {
    const char* name;
    const char* method;
    Json params;
    std::string answer;
  } readOnlyCases[] = {
      {"projection",
       "plans.project",
       {{"id", "p1"}},
       R"({"jsonrpc":"2.0","id":1,"result":{"years":[)"
       R"({"year":2031,"netWorth":150.0,"netWorthInflationAdjusted":100.0,"cashFlow":null,"taxPaid":7.0}]}})"
       "\n"},
      {"projection of a plan not stored",
       "plans.project",
       {{"id", "gone"}},
       error(404, "Plan not found", Json{{"id", "gone"}})},
      {"projection without an id", "plans.project", Json::object(), error(-32602, "Invalid changes")},
      {"commit while read-only, changes malformed",
       "plans.commit",
       {{"changes", 7}},
       error(403, "Assistant access is read-only")},
      {"unknown method", "plans.delete", Json::object(), error(-32601, "Unknown method")},
  };
  for (const auto& c : readOnlyCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.method, c.params), c.answer);
  }
  // A wrong token is unauthorized. Params given as an array have no place for a token, and that
  // counts as an invalid request instead.
  EXPECT_EQ(exchange({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "plans.list"}, {"params", {{"token", "AAAA"}}}}),
            error(401, "Unauthorized"));
  EXPECT_EQ(exchange({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "plans.list"}, {"params", Json::array()}}),
            error(-32600, "Invalid request"));

  // The new choice restarts the server. The calls below still reach it, because call takes port
  // and token from the discovery file each time.
  choose(AssistantAccess::readWrite);
  ASSERT_EQ(bridgeRunning(), 1);
  container->notifier(planDirtyProvider)->markDirty("p1");
  // The list of changes is empty, so the refusal comes from the dirty flag alone and not from the
  // plan a change would touch.
  EXPECT_EQ(call("plans.commit", {{"changes", Json::array()}}), error(423, "The plan has unsaved edits in the app"));
  container->notifier(planDirtyProvider)->markClean("p1");
  // None of these may write anything. Plan p2 is not stored, so no quoted revision can match it;
  // p1 is stored, but with a later revision than the one quoted; and the document sent for p3
  // carries the id of another plan.
  const struct {
    const char* name;
    Json params;
    std::string answer;
  } readWriteCases[] = {
      {"a new plan quoting a revision", upsert("p2", plan("p2", "New"), lastModified),
       error(409, "Plan changed in the app", Json{{"id", "p2"}})},
      {"an edit quoting an old revision", upsert("p1", plan("p1", "Renamed"), "2000-01-01T00:00:00.000Z"),
       error(409, "Plan changed in the app", Json{{"id", "p1"}})},
      {"a document of another plan", upsert("p3", plan("other", "Other")),
       error(422, "Plan could not be read", Json{{"id", "p3"}})},
  };
  for (const auto& c : readWriteCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call("plans.commit", c.params), c.answer);
  }
  // The revision from the first listing is still accepted, which shows that the refused edit of p1
  // left the stored plan as it was.
  const Json renamed = Json::parse(call("plans.commit", upsert("p1", plan("p1", "Renamed"), lastModified)));
  ASSERT_TRUE(renamed.contains("result")) << renamed.dump();
  EXPECT_TRUE(renamed["result"]["revisions"].contains("p1"));
  const Json relisted = Json::parse(call("plans.list"));
  ASSERT_EQ(relisted["result"]["plans"].size(), 1U) << "nothing of the refused changes was written";
  EXPECT_EQ(relisted["result"]["plans"][0]["plan"]["name"], "Renamed");
}

TEST_F(AssistantBridgeStateTest, StartUpStartsTheBridgeWithoutWaitingAndTheCloseSequenceStopsIt) {
  // Written straight to the store before the container exists, so the build at start-up finds it
  // as a choice from an earlier session.
  defaults->setValue("assistant_access", "readOnly");
  auto app = makeContainer({userDefaultsProvider.overrideWithValue(defaults),
                            applicationSupportFolderProvider.overrideWithValue(root / "support")});
  startAssistantBridge(*app);
  // Start-up returns before the server is up, so the test polls for the discovery file. The limit
  // of 100 turns lets a server that never comes fail at the assertion instead of hanging the test.
  for (int turn = 0; turn < 100 && !fs::exists(discoveryFile()); ++turn) testing::spin(20);
  ASSERT_TRUE(fs::exists(discoveryFile()));
  run(stopAssistantBridge(*app));
  EXPECT_FALSE(fs::exists(discoveryFile()));

  // A server that cannot start: start-up goes on and the error stays for the settings page.
  std::ofstream(root / "blocked") << "in the way";
  auto blocked = makeContainer({userDefaultsProvider.overrideWithValue(defaults),
                                applicationSupportFolderProvider.overrideWithValue(root / "blocked")});
  EXPECT_NO_THROW(startAssistantBridge(*blocked));
  // The build is a coroutine, so its exception ends up in the provider's value and not with the
  // caller of startAssistantBridge; only the awaited outcome shows it.
  EXPECT_TRUE(waitForOutcome(blocked->readFuture(assistantBridgeProvider)).hasError());
}

}  // namespace
}  // namespace kestrova::app
