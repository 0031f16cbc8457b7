/*
 * Drives the bridge handler against an in-memory database, with callbacks that read and write the
 * fixture's own fields. A test sets inputs such as access, unsavedEdits, nextRun or
 * projectionError, sends a request through call() or commit(), and then compares the Outcome, the
 * recorded activities, the refresh count and the database rows. Refusals come back as values in
 * the Outcome, so one test can go through many of them in a loop. The clock stands still at noon
 * UTC on 1 May 2031.
 */
#include "app/services/assistant_bridge/assistant_bridge_handler.h"
#include "app/store/write_unit_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/services/assistant_bridge/assistant_bridge_error.h"
#include "app/store/sql/sql_test_support.h"
#include "app/store/sql/transaction.h"
#include "engine/plan/constant_assumption_generators.h"
#include "engine/plan/financial_plan.h"
#include "engine/results/plan_projection_run.h"

namespace kestrova::app {
namespace {

using testing::waitForTask;

using engine::DateTime;
using engine::Json;

// An empty plan running from 2031 to the end of 2060, as its JSON document. Tests alter single
// members of it to reach one rule at a time. The id goes in as given, surrounding spaces included.
Json planDocument(const std::string& id, const std::string& name) {
  return engine::FinancialPlan::empty(id, name, DateTime::utc(2031, 1, 1), DateTime::utc(2060, 12, 31)).toJson();
}

// What one call gave: `result` when it answered, otherwise the error's code, message and optional
// data. An empty `code` equals no expected number, so an unexpected success fails a check for a
// refusal.
struct Outcome {
  std::optional<Json> result;
  std::optional<int64_t> code;
  std::string message;
  std::optional<Json> data;
};

class AssistantBridgeHandlerTest : public ::testing::Test {
 protected:
  // Runs one request to its end and parses the answer, so formatting is lost; a test that cares
  // about the exact text has to call the handler itself.
  Outcome call(const std::string& method, const Json& params = Json::object()) {
    Outcome outcome;
    // The closure is a named local because a coroutine lambda reaches its captures through the
    // closure object, which must outlive the coroutine. It does, as waitFor() returns before the
    // scope ends.
    auto run = [&]() -> QCoro::Task<> {
      try {
        outcome.result = Json::parse(co_await handler.handle(method, params));
      } catch (const AssistantBridgeError& error) {
        outcome.code = error.code();
        outcome.message = error.what();
        outcome.data = error.data();
      }
    };
    QCoro::waitFor(run());
    return outcome;
  }
  // The handler reads only "changes" from these parameters; the token is an extra member that it
  // leaves alone.
  Outcome commit(const Json& changes) { return call("plans.commit", Json{{"token", "t"}, {"changes", changes}}); }
  // The texts alone, in the order recorded, so that a whole sequence can be compared in one
  // expectation.
  std::vector<std::string> descriptions() const {
    std::vector<std::string> texts;
    for (const AssistantActivity& activity : activities) texts.push_back(activity.description);
    return texts;
  }

  // Declared ahead of `handler`, which holds a reference to it: members are built in this order
  // and destroyed in reverse.
  TavorinDatabase db = TavorinDatabase::inMemory();
  AssistantAccess access = AssistantAccess::readWrite;
  bool unsavedEdits = false;
  std::vector<AssistantActivity> activities;
  int refreshes = 0;
  std::vector<std::string> projected;
  std::optional<std::string> projectionError;
  std::vector<std::string> reported;
  // Returned by copy from the projector, so a test may add summaries, snapshots or a stop to it
  // between two calls.
  engine::PlanProjectionRun nextRun{.baseSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2031)},
                                    .startDate = DateTime::utc(2031),
                                    .endDate = DateTime::utc(2060),
                                    .runDate = DateTime::utc(2031)};
  // The callbacks capture the fixture and look at its fields when called, so changing `access` or
  // `unsavedEdits` in mid-test takes effect at the next request.
  AssistantBridgeHandler handler{
      &db,
      {.access = [this] { return access; },
       .hasUnsavedEdits = [this] { return unsavedEdits; },
       .recordActivity = [this](const AssistantActivity& a) { activities.push_back(a); },
       .scheduleRefresh = [this] { ++refreshes; },
       .projector = [this](engine::FinancialPlan plan) -> QCoro::Task<engine::PlanProjectionRun> {
         // Noted before the possible throw, so `projected` counts the runs asked for, including
         // those that fail.
         projected.push_back(plan.id);
         if (projectionError) throw std::runtime_error(*projectionError);
         co_return nextRun;
       },
       .reportUnexpectedError = [this](std::exception_ptr,
                                       const std::string& context) { reported.push_back(context); }},
      [] { return DateTime::utc(2031, 5, 1, 12); }};
};

TEST_F(AssistantBridgeHandlerTest, ListsTheStoredDocumentsVerbatim) {
  // An empty store gives an empty list, not an error. This call also accounts for the first of the
  // two activities expected at the end.
  EXPECT_EQ(call("plans.list").result, Json::parse(R"({"plans":[]})"));
  waitForTask(PlansRepository(&db).create(engine::FinancialPlan::decode(planDocument("p1", "Retire at 60")).plan));
  // A member the application does not know, and spacing of its own, go out as stored.
  const std::string stored = R"({"id": "p1",  "name": "Retire at 60", "futureMember": [1, 2]})";
  // Written straight into the table, past the repository, so that the stored text is one that
  // decoding and encoding again would change. The single row makes a WHERE clause needless.
  db.connection().exec("UPDATE plans SET plan_json = '" + stored + "'");
  const std::string revision = *sql::testing::firstText(db.connection(), "SELECT updated_at FROM plans");

  std::optional<std::string> text;
  // Goes round call(), whose parsing would hide the double space this test is about.
  auto run = [&]() -> QCoro::Task<> { text = co_await handler.handle("plans.list", Json::object()); };
  QCoro::waitFor(run());
  EXPECT_EQ(text, R"({"plans":[{"lastModified":")" + revision + R"(","plan":)" + stored + "}]}");
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Read your plans", "Read your plans"}));
  // The clock gives a UTC time; the activity must name the same moment but be marked as local.
  EXPECT_TRUE(activities.front().time.isAtSameMomentAs(DateTime::utc(2031, 5, 1, 12)));
  EXPECT_FALSE(activities.front().time.isUtc());
}

TEST_F(AssistantBridgeHandlerTest, AccessDecidesBeforeTheMethodIsLookedAt) {
  access = AssistantAccess::off;
  // A reading method, a writing one and an unknown name must all get the same answer.
  for (const char* method : {"plans.list", "plans.commit", "no.such"}) {
    SCOPED_TRACE(method);
    const Outcome outcome = call(method);
    EXPECT_EQ(outcome.code, 503);
    EXPECT_EQ(outcome.message, "Assistant access is off");
  }
  access = AssistantAccess::readOnly;
  EXPECT_EQ(call("no.such").code, -32601);
  EXPECT_EQ(call("no.such").message, "Unknown method");
  // Read-only refuses a commit before its changes are looked at; unsaved edits likewise.
  const Outcome readOnly = commit("not a list");
  EXPECT_EQ(readOnly.code, 403);
  EXPECT_EQ(readOnly.message, "Assistant access is read-only");
  access = AssistantAccess::readWrite;
  unsavedEdits = true;
  // With the edits saved, an empty list would succeed, so 423 shows that the lock is tested ahead
  // of the shortcut for empty commits.
  const Outcome locked = commit(Json::array());
  EXPECT_EQ(locked.code, 423);
  EXPECT_EQ(locked.message, "The plan has unsaved edits in the app");
  // Not one of the refusals above may leave an activity, whichever check made it.
  EXPECT_TRUE(activities.empty());
}

TEST_F(AssistantBridgeHandlerTest, MalformedChangesAreRefusedWhole) {
  // Stands first in the "item a text" case, where a well-formed change followed by a bad one must
  // still be refused together with it.
  const Json valid = Json{{"id", "p1"}, {"op", "upsert"}, {"plan", planDocument("p1", "A")}};
  const std::vector<std::pair<std::string, Json>> cases = {
      {"not a list", Json::object()},
      {"item a text", Json::array({valid, "p2"})},
      {"no id", Json::array({Json{{"op", "delete"}}})},
      {"empty id", Json::array({Json{{"id", ""}, {"op", "delete"}}})},
      {"id a number", Json::array({Json{{"id", 3}, {"op", "delete"}}})},
      {"unknown op", Json::array({Json{{"id", "p1"}, {"op", "move"}}})},
      {"upsert without a plan", Json::array({Json{{"id", "p1"}, {"op", "upsert"}}})},
      {"plan a list", Json::array({Json{{"id", "p1"}, {"op", "upsert"}, {"plan", Json::array()}}})},
      {"base a number", Json::array({Json{{"id", "p1"}, {"op", "delete"}, {"baseLastModified", 5}}})},
  };
  for (const auto& [name, changes] : cases) {
    SCOPED_TRACE(name);
    const Outcome outcome = commit(changes);
    EXPECT_EQ(outcome.code, -32602);
    EXPECT_EQ(outcome.message, "Invalid changes");
  }
  // Leaving out "changes" altogether is refused like a value of the wrong type, not taken for an
  // empty commit.
  EXPECT_EQ(call("plans.commit", Json{{"token", "t"}}).code, -32602);
  // Zero rows also proves that the well-formed item of the mixed list was not written.
  EXPECT_EQ(sql::testing::countRows(db.connection(), "SELECT count(*) FROM plans"), 0);
  EXPECT_TRUE(activities.empty());
}

TEST_F(AssistantBridgeHandlerTest, AnEmptyCommitWritesAndRecordsNothing) {
  // The comparison is exact, so a "revisions" member, even an empty one, would fail it.
  EXPECT_EQ(commit(Json::array()).result, Json::parse(R"({"persistence":"persisted"})"));
  EXPECT_TRUE(activities.empty());
  EXPECT_EQ(refreshes, 0);
}

TEST_F(AssistantBridgeHandlerTest, CommitsCreateUpdateAndDeleteInOneUnit) {
  const Outcome created =
      commit(Json::array({Json{{"id", "p1"}, {"op", "upsert"}, {"plan", planDocument("p1", "A")}}}));
  ASSERT_TRUE(created.result) << created.message;
  // The revision in the answer is what the peer has to quote as baseLastModified in its next
  // change to this plan.
  const std::string firstRevision = (*created.result)["revisions"]["p1"].get<std::string>();

  // An update and a deletion share one commit. Deleting an id that was never stored, with a null
  // base, is accepted and still appears among the activities.
  const Outcome changed = commit(Json::array(
      {Json{{"id", "p1"}, {"op", "upsert"}, {"baseLastModified", firstRevision}, {"plan", planDocument("p1", "B")}},
       Json{{"id", "never-was"}, {"op", "delete"}, {"baseLastModified", nullptr}}}));
  ASSERT_TRUE(changed.result) << changed.message;
  std::vector<std::string> keys;
  for (const auto& [key, value] : changed.result->items()) keys.push_back(key);
  // The full list of keys also shows that "diskSaveFailed" is left out after an ordinary save.
  EXPECT_EQ(keys, (std::vector<std::string>{"persistence", "revisions"}));
  EXPECT_EQ((*changed.result)["persistence"], "persisted");
  // Deletions add no revision.
  EXPECT_EQ((*changed.result)["revisions"].size(), 1U);
  EXPECT_NE((*changed.result)["revisions"]["p1"], firstRevision);
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Created plan \"A\"", "Updated plan \"B\"", "Deleted a plan"}));
  // One refresh for each commit, not for each change: the second commit carried two changes.
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(sql::testing::firstText(db.connection(), "SELECT name FROM plans"), "B");
}

TEST_F(AssistantBridgeHandlerTest, AConflictOrAnUnreadablePlanChangesNothing) {
  ASSERT_TRUE(commit(Json::array({Json{{"id", "p1"}, {"op", "upsert"}, {"plan", planDocument("p1", "A")}}})).result);
  // Removes the entry of the creation above, so that an empty list at the end speaks for the
  // refused commits alone. `refreshes` is not reset.
  activities.clear();
  // Joins the document and its revision into one text, so that a change to either shows in the
  // comparison at the end.
  const std::string before = *sql::testing::firstText(db.connection(), "SELECT plan_json || updated_at FROM plans");
  struct Case {
    std::string name;
    Json changes;
    int64_t code;
    std::string message;
    std::string id;
  };
  // In the first case p2 could be created by itself, but p1 is stored and its change quotes no
  // revision. The new p2 must be undone with the rest, or the row count below would be 2. The last
  // case sends p4's document under the id p3.
  const std::vector<Case> cases = {
      {"second of three quotes no revision for an existing plan",
       Json::array({Json{{"id", "p2"}, {"op", "upsert"}, {"plan", planDocument("p2", "New")}},
                    Json{{"id", "p1"}, {"op", "upsert"}, {"plan", planDocument("p1", "Other")}},
                    Json{{"id", "p1"}, {"op", "delete"}}}),
       409, "Plan changed in the app", "p1"},
      {"a stale revision", Json::array({Json{{"id", "p1"}, {"op", "delete"}, {"baseLastModified", "2000-01-01"}}}), 409,
       "Plan changed in the app", "p1"},
      {"document of another plan",
       Json::array({Json{{"id", "p3"}, {"op", "upsert"}, {"plan", planDocument("p4", "X")}}}), 422,
       "Plan could not be read", "p3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = commit(c.changes);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.message, c.message);
    // Exact again: the document of another plan is refused with 422 but without a "reason" beside
    // the id.
    EXPECT_EQ(outcome.data, (Json{{"id", c.id}}));
  }
  EXPECT_EQ(sql::testing::countRows(db.connection(), "SELECT count(*) FROM plans"), 1);
  EXPECT_EQ(sql::testing::firstText(db.connection(), "SELECT plan_json || updated_at FROM plans"), before);
  EXPECT_TRUE(activities.empty());
  // This one refresh belongs to the creation at the top; the refused commits ask for none.
  EXPECT_EQ(refreshes, 1);
}

TEST_F(AssistantBridgeHandlerTest, PlansPastTheDocumentLimitsAreRefusedWithTheReason) {
  // Quotes no base revision, so the change is a creation and fits only while no plan "p" is
  // stored.
  const auto upsert = [](const std::string& id, const Json& plan) {
    return Json::array({Json{{"id", id}, {"op", "upsert"}, {"plan", plan}}});
  };
  const auto over = [](int64_t lastYear) {
    Json plan = planDocument("p", "Long");
    // The plan starts on 1 January 2031, so an end in 2181 is the last accepted and one in 2182 is
    // refused.
    plan["endDate"] = std::to_string(lastYear) + "-12-31T00:00:00.000Z";
    return plan;
  };
  // Takes any JSON value, so that null can be tried as well as readable and unreadable dates.
  const auto ending = [](const Json& endDate) {
    Json plan = planDocument("p", "Ending");
    plan["endDate"] = endDate;
    return plan;
  };
  // Takes JSON rather than an integer, so that 95.5 and 1e308, which no int64_t can hold, pass
  // through the same document.
  const auto living = [](const Json& age) {
    Json plan = planDocument("p", "Old");
    plan["milestones"] = Json{{"users", Json::array({Json{{"userId", "u1"}, {"longevityAge", age}}})}};
    return plan;
  };
  // Sets both members at once, so each case keeps one of them in range: 2050 goes with month 13,
  // and year 99999 with month 1.
  const auto retiring = [](int64_t year, int64_t month) {
    Json plan = planDocument("p", "Retiring");
    plan["milestones"] =
        Json{{"users", Json::array({Json{{"userId", "u1"}, {"retirementYear", year}, {"retirementMonth", month}}})}};
    return plan;
  };
  // The incomes differ only in their ids, so nothing but their number separates the accepted
  // document from the refused one.
  const auto incomes = [](int count) {
    Json plan = planDocument("p", "Many");
    plan["incomes"] = Json::array();
    for (int i = 0; i < count; ++i) {
      plan["incomes"].push_back({{"id", "i" + std::to_string(i)},
                                 {"name", "Income"},
                                 {"type", "salary"},
                                 {"annualAmount", 12.0},
                                 {"frequency", "monthly"}});
    }
    return plan;
  };
  struct Case {
    std::string name;
    Json plan;
    // Empty when accepted.
    std::string reason;
  };
  // Several limits are tried on both sides of the edge, such as 200 and 201 characters or an age
  // of 120 and 121. The reason texts name the plan and, where one is concerned, the member.
  const std::vector<Case> cases = {
      {"1,000 incomes", incomes(1000), ""},
      {"1,001 incomes", incomes(1001), "Plan \"p\" has more than 1000 incomes and expenses."},
      {"name of 200 characters", planDocument("p", std::string(200, 'n')), ""},
      {"name of 201 characters", planDocument("p", std::string(201, 'n')),
       "Plan \"p\" has a name longer than 200 characters."},
      {"150 years", over(2031 + 150), ""},
      {"151 years", over(2031 + 151), "Plan \"p\" ends more than 150 years after it starts."},
      {"longevity 120", living(120), ""},
      {"longevity 121", living(121), "Plan \"p\" gives member \"u1\" a longevity age above 120."},
      {"longevity -5", living(-5), "Plan \"p\" gives member \"u1\" a negative longevity age."},
      {"retirement month 13", retiring(2050, 13), "Plan \"p\" gives member \"u1\" a retirement month outside 1 to 12."},
      {"retirement year 99999", retiring(99999, 1),
       "Plan \"p\" gives member \"u1\" a retirement year outside 1900 to 2320."},
      // Values the plan decoder repairs away, refused as the document writes them since it is
      // stored as sent.
      {"ending in the year 150", ending("0150-12-31T00:00:00.000Z"), "Plan \"p\" starts or ends outside 1900 to 2320."},
      {"ending on its first day", ending(planDocument("p", "x")["startDate"]),
       "Plan \"p\" does not end after it starts."},
      {"an end date that cannot be read", ending("soon"), "Plan \"p\" has an end date that cannot be read."},
      {"an end date past what a clock holds", ending("+999999-12-31T00:00:00.000Z"),
       "Plan \"p\" has an end date that cannot be read."},
      {"no end date", ending(nullptr), ""},
      {"longevity 1e308", living(1e308), "Plan \"p\" gives member \"u1\" a longevity age above 120."},
      {"longevity -1e308", living(-1e308), "Plan \"p\" gives member \"u1\" a negative longevity age."},
      {"longevity 95.5", living(95.5), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses the id "p", so a plan accepted earlier would turn the next commit into a
    // conflict.
    db.connection().exec("DELETE FROM plans");
    const Outcome outcome = commit(upsert("p", c.plan));
    // An accepted document must also have been stored; the checks after this block are for
    // refusals only.
    if (c.reason.empty()) {
      EXPECT_TRUE(outcome.result) << outcome.message;
      EXPECT_EQ(sql::testing::countRows(db.connection(), "SELECT count(*) FROM plans"), 1);
      continue;
    }
    EXPECT_EQ(outcome.code, 422);
    EXPECT_EQ(outcome.message, "Plan could not be read");
    // Here the data carries the reason beside the id, which lets the peer correct its document.
    EXPECT_EQ(outcome.data, (Json{{"id", "p"}, {"reason", c.reason}}));
    EXPECT_EQ(sql::testing::countRows(db.connection(), "SELECT count(*) FROM plans"), 0);
  }
}

// The decoder trims a document's id; the ids of changes and projections are trimmed alike, so
// the id a listed document carries always addresses its plan.
TEST_F(AssistantBridgeHandlerTest, IdsAreComparedTrimmed) {
  // The change says "c7" and its document " c7 "; compared trimmed they are the same plan, so this
  // is no 422.
  const Outcome created =
      commit(Json::array({Json{{"id", "c7"}, {"op", "upsert"}, {"plan", planDocument(" c7 ", "Spaced")}}}));
  ASSERT_TRUE(created.result) << created.message;
  const Json listed = call("plans.list").result->at("plans").at(0);
  const std::string listedId = listed["plan"]["id"].get<std::string>();
  // Secures the premise of the rest: the document was stored with its spaces, so the id sent back
  // below really is untrimmed.
  ASSERT_EQ(listedId, " c7 ");

  const Outcome projected = call("plans.project", Json{{"id", listedId}});
  EXPECT_TRUE(projected.result) << projected.message;
  // Uses only what the listing handed out, the id and the revision, as a peer would.
  const Outcome updated = commit(Json::array({Json{{"id", listedId},
                                                   {"op", "upsert"},
                                                   {"baseLastModified", listed["lastModified"]},
                                                   {"plan", planDocument(listedId, "Renamed")}}}));
  ASSERT_TRUE(updated.result) << updated.message;
  // Revisions are keyed by the trimmed id, not by the spelling the request used.
  EXPECT_EQ((*updated.result)["revisions"].begin().key(), "c7");
  // The plan is still found under the trimmed id and now carries the new name, so the update
  // reached the existing plan.
  EXPECT_EQ(sql::testing::firstText(db.connection(), "SELECT local_id || ':' || name FROM plans"), "c7:Renamed");

  // White space alone trims to nothing and is refused like an empty id, in a change as well as in
  // a projection.
  const Outcome blank = commit(Json::array({Json{{"id", " \t "}, {"op", "delete"}}}));
  EXPECT_EQ(blank.code, -32602);
  EXPECT_EQ(call("plans.project", Json{{"id", "  "}}).code, -32602);
}

TEST_F(AssistantBridgeHandlerTest, ACommitThatMissesTheDiskStillSucceeds) {
  struct DiskFull : std::runtime_error {
    DiskFull() : std::runtime_error("disk full") {}
  };
  // Plays a save that fails after the database has taken the change. The order matters: the action
  // is committed and marked as committed, and only then does the hook throw.
  db.setUserDataWriteHook([this](UserDataWriteContext& unit, std::function<void()> action) -> QCoro::Task<> {
    sql::Transaction transaction(db.connection());
    action();
    transaction.commit();
    unit.markUserDataCommitted();
    throw DiskFull();
    // Never reached, but its presence makes the lambda a coroutine, so the exception travels in
    // the returned task instead of leaving the call itself.
    co_return;
  });
  const Outcome outcome =
      commit(Json::array({Json{{"id", "p1"}, {"op", "upsert"}, {"plan", planDocument("p1", "A")}}}));
  ASSERT_TRUE(outcome.result) << outcome.message;
  // The peer learns that the change holds for this session only; the call is still a success, not
  // an error.
  EXPECT_EQ((*outcome.result)["persistence"], "sessionOnly");
  EXPECT_EQ((*outcome.result)["diskSaveFailed"], true);
  // The change did take place, so it is recorded as after an ordinary commit.
  EXPECT_EQ(descriptions(), std::vector<std::string>{"Created plan \"A\""});
}

TEST_F(AssistantBridgeHandlerTest, ProjectsAStoredPlanYearByYear) {
  waitForTask(PlansRepository(&db).create(engine::FinancialPlan::decode(planDocument("p1", "Retire")).plan));
  // A missing, an empty and a numeric id all fail in the id check shared with commits, which is
  // why the message speaks of changes.
  for (const Json& params : {Json{{"token", "t"}}, Json{{"id", ""}}, Json{{"id", 7}}}) {
    SCOPED_TRACE(params.dump());
    const Outcome outcome = call("plans.project", params);
    EXPECT_EQ(outcome.code, -32602);
    EXPECT_EQ(outcome.message, "Invalid changes");
  }
  const Outcome missing = call("plans.project", Json{{"id", "gone"}});
  EXPECT_EQ(missing.code, 404);
  EXPECT_EQ(missing.message, "Plan not found");
  EXPECT_EQ(missing.data, (Json{{"id", "gone"}}));
  // None of the calls above got as far as asking for a run.
  EXPECT_TRUE(projected.empty());

  // 150 in all at an index of 1.5 is 100 in today's money; an index of 0 leaves the value as it is.
  nextRun.summaries.push_back({.period = engine::Period(DateTime::utc(2031), engine::TimeSpan::year()),
                               .networthByOwner = {{"u1", 100}, {"shared", 50}},
                               .relativeInflationIndex = 1.5,
                               .netTaxAmount = 7});
  // Leaves out the tax amount, which is expected below as 0.0, not as null.
  nextRun.summaries.push_back({.period = engine::Period(DateTime::utc(2032), engine::TimeSpan::year()),
                               .networthByOwner = {{"shared", 300}},
                               .relativeInflationIndex = 0});
  // One snapshot for two summaries: the second year has no partner at its index, so its cash flow
  // is null.
  nextRun.snapshots.push_back({.period = engine::Period(DateTime::utc(2031), engine::TimeSpan::year()),
                               .projectedSnapshot = engine::FinancialSnapshot{.date = DateTime::utc(2031, 12, 31)},
                               .netCashFlow = 12.5});
  const Outcome completed = call("plans.project", Json{{"id", "p1"}});
  // The whole answer is compared, so a run that did not stop must have no "stopped" member.
  EXPECT_EQ(completed.result,
            Json::parse(
                R"({"years":[)"
                R"({"year":2031,"netWorth":150.0,"netWorthInflationAdjusted":100.0,"cashFlow":12.5,"taxPaid":7.0},)"
                R"({"year":2032,"netWorth":300.0,"netWorthInflationAdjusted":300.0,"cashFlow":null,"taxPaid":0.0}]})"));
  EXPECT_EQ(projected, std::vector<std::string>{"p1"});
  // One entry although four other requests came before it: an id that is malformed or not found
  // records nothing.
  EXPECT_EQ(descriptions(), std::vector<std::string>{"Ran a projection of plan \"Retire\""});

  nextRun.status = engine::PlanProjectionStatus::outOfFunds;
  // The year of this date goes out as a number, and the full date appears inside the message.
  nextRun.stoppedAt = DateTime::utc(2041, 3, 1);
  nextRun.stopDetails = Json::object();
  const Outcome stopped = call("plans.project", Json{{"id", "p1"}});
  ASSERT_TRUE(stopped.result);
  EXPECT_EQ((*stopped.result)["stopped"],
            Json::parse(R"({"year":2041,"message":"The plan runs out of funds on 2041-03-01."})"));
}

TEST_F(AssistantBridgeHandlerTest, AFailedProjectionIsLoggedAndAnsweredWithItsFriendlyText) {
  waitForTask(PlansRepository(&db).create(engine::FinancialPlan::decode(planDocument("p1", "Retire")).plan));
  projectionError = "engine exploded";
  const Outcome outcome = call("plans.project", Json{{"id", "p1"}});
  EXPECT_EQ(outcome.code, 500);
  // The text the projector threw, "engine exploded", must not reach the peer.
  EXPECT_EQ(outcome.message, "The projection could not be completed. Please try again.");
  // The log is told once, under the handler's own context and not the plan's name.
  EXPECT_EQ(reported, std::vector<std::string>{"Assistant projection"});
  // The entry is made before the projector is called, so the failure does not remove it.
  EXPECT_EQ(descriptions(), std::vector<std::string>{"Ran a projection of plan \"Retire\""});
}

// A plan document with constant inflation and cash interest rates.
Json planWithRates(const std::string& id, double inflation, double cashInterest) {
  // Built from typed generators and then encoded, so the rates stand in the document in the form
  // the plan decoder reads.
  const engine::FinancialPlan plan =
      engine::FinancialPlan::empty(id, "Rates", DateTime::utc(2031, 1, 1), DateTime::utc(2060, 12, 31))
          .copyWith({.assumptionGenerators = std::vector<engine::AssumptionGeneratorPtr>{
                         std::make_shared<engine::ConstantInflationGenerator>(inflation, DateTime::utc(2031, 1, 1)),
                         std::make_shared<engine::ConstantCashInterestRateGenerator>(cashInterest)}});
  return plan.toJson();
}

TEST_F(AssistantBridgeHandlerTest, LinkedSimulationSettingsFollowTheRatesOfAnUpdatedPlan) {
  const Outcome created =
      commit(Json::array({Json{{"id", "p1"}, {"op", "upsert"}, {"plan", planWithRates("p1", 0.03, 0.01)}},
                          Json{{"id", "p2"}, {"op", "upsert"}, {"plan", planWithRates("p2", 0.03, 0.01)}}}));
  ASSERT_TRUE(created.result) << created.message;
  // p1's inflation setting equals the plan's rate (linked); its cash interest does not.
  SimulationSettingsRepository settings(&db);
  SimulationSettings stored{.planId = "p1"};
  stored.assumptions.inflation.mean = 0.03;
  stored.assumptions.cashInterestRate = 0.02;
  waitForTask(settings.upsert(stored));

  // Both plans go from 0.03 to 0.025 inflation and from 0.01 to 0.04 cash interest. Only a setting
  // that equalled the old rate may move.
  const Outcome updated = commit(Json::array({Json{{"id", "p1"},
                                                   {"op", "upsert"},
                                                   {"baseLastModified", (*created.result)["revisions"]["p1"]},
                                                   {"plan", planWithRates("p1", 0.025, 0.04)}},
                                              Json{{"id", "p2"},
                                                   {"op", "upsert"},
                                                   {"baseLastModified", (*created.result)["revisions"]["p2"]},
                                                   {"plan", planWithRates("p2", 0.025, 0.04)}}}));
  ASSERT_TRUE(updated.result) << updated.message;
  const SimulationSettings p1 = *settings.getFor("p1");
  // The mean of 0.03 matched the old rate and becomes 0.025. The cash interest of 0.02 did not
  // match 0.01, so the new 0.04 leaves it alone.
  EXPECT_EQ(p1.assumptions.inflation.mean, 0.025);
  EXPECT_EQ(p1.assumptions.cashInterestRate, 0.02);
  // p2 had no settings: the defaults' 0.03 inflation was linked to the old rate and follows it;
  // the default cash interest 0.03 was not (the plan had 0.01) and stays.
  const SimulationSettings p2 = *settings.getFor("p2");
  EXPECT_EQ(p2.assumptions.inflation.mean, 0.025);
  EXPECT_EQ(p2.assumptions.cashInterestRate, 0.03);
}

TEST_F(AssistantBridgeHandlerTest, CreatedPlansGetNoSimulationSettings) {
  // Both rates equal the default settings, so they would look linked if compared. Nothing is
  // written because a created plan has no earlier version to follow.
  ASSERT_TRUE(
      commit(Json::array({Json{{"id", "p1"}, {"op", "upsert"}, {"plan", planWithRates("p1", 0.03, 0.03)}}})).result);
  EXPECT_FALSE(SimulationSettingsRepository(&db).getFor("p1"));
}

}  // namespace
}  // namespace kestrova::app
