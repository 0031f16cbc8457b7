/*
 * Checks the strict backup reader, the writer and the row record converters against hand-written
 * JSON. The failure tests share one pattern: build a complete valid document, damage it in one
 * case's way, read it and compare the error text. Later tests cover what the reader tolerates, the
 * order of written keys, and round trips of entity and snapshot rows. The fixtures refer to one
 * another by id, so a changed id in one of them affects the expected messages and the other
 * fixtures.
 */
#include "app/data/backup/app_backup_envelope.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/data/backup/backed_up_record_json.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

using engine::DateTime;
using engine::Json;

// Leaves out remote_id, owner_ids_json, deleted_at and last_synced_at, so the tests that read it
// also show that these columns may be absent.
Json entityJson() {
  return Json::parse(R"({"local_id": "e1", "entity_kind": "account", "name": "Checking", "entity_type": "cash",
    "metadata_json": "{}", "created_at": "2031-01-01T00:00:00.000Z", "updated_at": "2031-01-02T00:00:00.000Z",
    "sync_state": "dirty", "version": 1})");
}

// The snapshot_id and entity_id match the ids in snapshotJson and entityJson. The value is the
// integer 100 on purpose: the key order test expects it to be written back as 100.0.
Json itemJson() {
  return Json::parse(R"({"local_id": "i1", "snapshot_id": "s1", "entity_id": "e1", "entity_kind": "account",
    "name_at_snapshot": "Checking", "type_at_snapshot": "cash", "value": 100, "metadata_json": "{}",
    "created_at": "2031-01-01T00:00:00.000Z", "updated_at": "2031-01-01T00:00:00.000Z", "sync_state": "dirty",
    "version": 1})");
}

// The totals agree with the single item: cash 100, no other assets and no debts give assets of 100
// and a net worth of 100.
Json snapshotJson() {
  Json snapshot = Json::parse(R"({"local_id": "s1", "snapshot_day": "2031-01-01", "source": "manual",
    "total_cash": 100, "total_investments": 0, "total_other_assets": 0, "total_assets": 100, "total_debts": 0,
    "net_worth": 100, "created_at": "2031-01-01T00:00:00.000Z", "updated_at": "2031-01-01T00:00:00.000Z",
    "sync_state": "dirty", "version": 1})");
  snapshot["items"] = Json::array({itemJson()});
  return snapshot;
}

// A complete, valid document, written by hand.
Json documentJson() {
  // Plans start empty and simulationSettings is absent; a test that needs either puts it in.
  Json document = Json::parse(R"({"schemaVersion": 1, "exportedAt": "2031-03-31T10:15:00.000Z",
    "current_date": "2031-03-31T00:00:00.000Z",
    "current_financial_state": {"cashAccounts": [], "investmentAccounts": [], "assets": [], "debts": []},
    "appVersion": "1.0.0+1", "globalSettings": {}, "plans": []})");
  document["financial_entities"] = Json::array({entityJson()});
  document["financial_snapshots"] = Json::array({snapshotJson()});
  return document;
}

// One way to damage a valid document and the exact error text that must follow. In the tests that
// also hold acceptable documents, an empty message means the document must read without a
// FormatError.
struct FailureCase {
  const char* name;
  std::function<void(Json&)> damage;
  std::string message;
};

// Covers the checks of the top level, the plan entries, the entities, the snapshots and their
// items. Cases whose name speaks of order carry two faults at once, and the expected message shows
// which check runs first.
TEST(AppBackupEnvelopeTest, EachCheckFailsWithItsExactMessage) {
  const std::vector<FailureCase> cases = {
      {"schema version 2", [](Json& d) { d["schemaVersion"] = 2; }, "Unsupported backup schema version: 2."},
      {"schema version as text", [](Json& d) { d["schemaVersion"] = "1"; }, "Backup file is missing schemaVersion."},
      {"schema version 1.0", [](Json& d) { d["schemaVersion"] = 1.0; }, "Backup file is missing schemaVersion."},
      {"no schema version", [](Json& d) { d.erase("schemaVersion"); }, "Backup file is missing schemaVersion."},
      {"empty exportedAt", [](Json& d) { d["exportedAt"] = ""; }, "Backup file is missing exportedAt."},
      {"exportedAt is checked before appVersion",
       [](Json& d) {
         // Both values are bad. The message about exportedAt proves it is looked at before
         // appVersion.
         d.erase("appVersion");
         d["exportedAt"] = 5;
       },
       "Backup file is missing exportedAt."},
      {"no appVersion", [](Json& d) { d.erase("appVersion"); }, "Backup file is missing appVersion."},
      {"settings a list", [](Json& d) { d["globalSettings"] = Json::array(); },
       "Backup file is missing a globalSettings object."},
      {"empty current_date", [](Json& d) { d["current_date"] = ""; }, "Backup file is missing current_date."},
      {"state null", [](Json& d) { d["current_financial_state"] = nullptr; },
       "Backup file is missing current_financial_state."},
      {"plans an object", [](Json& d) { d["plans"] = Json::object(); }, "Backup file is missing a plans list."},
      {"plans are checked before the entities",
       [](Json& d) {
         // An object under financial_entities would fail by itself, so the plans message shows
         // that the plans check comes first.
         d.erase("plans");
         d["financial_entities"] = Json::object();
       },
       "Backup file is missing a plans list."},
      {"entities an object", [](Json& d) { d["financial_entities"] = Json::object(); },
       "Backup financial_entities must be a list."},
      {"snapshots a text", [](Json& d) { d["financial_snapshots"] = "none"; },
       "Backup financial_snapshots must be a list."},
      {"simulation settings a number", [](Json& d) { d["simulationSettings"] = 1; },
       "Backup simulationSettings must be a list."},
      {"lists are checked before the date is read",
       [](Json& d) {
         // The date would fail to parse, yet the list error is expected, because the kinds of all
         // lists are settled before DateTime::parse runs.
         d["current_date"] = "yesterday";
         d["simulationSettings"] = 1;
       },
       "Backup simulationSettings must be a list."},
      {"date that does not parse", [](Json& d) { d["current_date"] = "yesterday"; }, "Invalid date format: yesterday"},
      {"plan entry a list", [](Json& d) { d["plans"] = Json::array({Json::array()}); },
       "Backup plan entry must be a JSON object."},
      {"plan entry without a plan",
       [](Json& d) {
         // The entry is an object, so it passes readObjects and fails inside the plan record
         // reader.
         d["plans"] = Json::array({Json{{"lastModified", "t"}}});
       },
       "Backup plan entry is missing a plan object."},
      {"entity a number", [](Json& d) { d["financial_entities"] = Json::array({1}); },
       "Backup financial entity must be a JSON object."},
      {"entity with an empty name", [](Json& d) { d["financial_entities"][0]["name"] = ""; },
       "Backup field name must be a non-empty string."},
      {"entity version 1.5", [](Json& d) { d["financial_entities"][0]["version"] = 1.5; },
       "Backup field version must be an integer."},
      {"entity without a version", [](Json& d) { d["financial_entities"][0].erase("version"); },
       "Backup field version must be an integer."},
      {"entity fields are read in order",
       [](Json& d) {
         // sync_state is missing and entity_kind has the wrong kind. The error names entity_kind,
         // so that column must be read before sync_state.
         d["financial_entities"][0].erase("sync_state");
         d["financial_entities"][0]["entity_kind"] = 3;
       },
       "Backup field entity_kind must be a non-empty string."},
      {"the item's id is read before its own fields",
       [](Json& d) {
         // An empty name and a missing id together: the id must be the one reported.
         d["financial_snapshots"][0]["items"][0]["name_at_snapshot"] = "";
         d["financial_snapshots"][0]["items"][0].erase("local_id");
       },
       "Backup field local_id must be a non-empty string."},
      {"snapshot a text", [](Json& d) { d["financial_snapshots"] = Json::array({"s1"}); },
       "Backup financial snapshot must be a JSON object."},
      {"snapshot total as text", [](Json& d) { d["financial_snapshots"][0]["total_cash"] = "100"; },
       "Backup field total_cash must be a number."},
      {"snapshot items are required first",
       [](Json& d) {
         // With both items and local_id gone, the missing items are reported, so the reader looks
         // for the list before it reads any column.
         d["financial_snapshots"][0].erase("items");
         d["financial_snapshots"][0].erase("local_id");
       },
       "Backup snapshot is missing items."},
      {"snapshot item a number", [](Json& d) { d["financial_snapshots"][0]["items"] = Json::array({3}); },
       "Backup snapshot item must be an object."},
      {"item without a value", [](Json& d) { d["financial_snapshots"][0]["items"][0].erase("value"); },
       "Backup field value must be a number."},
      {"item entity id a number", [](Json& d) { d["financial_snapshots"][0]["items"][0]["entity_id"] = 5; },
       "Backup field entity_id must be a non-empty string."},
      {"items are read after the snapshot's own fields",
       [](Json& d) {
         // The item lacks its value and the snapshot's net_worth is null. The net_worth message
         // shows that the snapshot's columns are read before the items are.
         d["financial_snapshots"][0]["items"][0].erase("value");
         d["financial_snapshots"][0]["net_worth"] = nullptr;
       },
       "Backup field net_worth must be a number."},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh document for each case, so that one case's damage does not carry over to the next.
    Json document = documentJson();
    c.damage(document);
    try {
      AppBackupEnvelope::fromJson(document);
      // Reached when nothing was thrown. ADD_FAILURE does not stop the test, so the remaining
      // cases still run, and SCOPED_TRACE names the case in the output.
      ADD_FAILURE() << "read a damaged document";
    } catch (const engine::FormatError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

// A plan record of the given plan document members.
Json planRecord(Json members) {
  // The defaults make a plan from 2031 to 2060 that is inside the limits, so a case states just
  // the member it is about.
  Json plan{{"id", "p1"},
            {"name", "Plan"},
            {"startDate", "2031-01-01T00:00:00.000Z"},
            {"endDate", "2060-12-31T00:00:00.000Z"}};
  // update replaces members that exist and adds the others: {"name": ...} takes the place of
  // "Plan", while {"expenses": ...} is added next to the defaults.
  plan.update(members);
  return Json{{"plan", plan}};
}

// Gives the document a household of exactly this one member. The valid document has an empty
// globalSettings, and indexing userContext creates the key.
void setHousehold(Json& document, const Json& member) {
  document["globalSettings"]["userContext"] = Json{{"users", Json::array({member})}};
}

// Most limits are tested as a pair, the last accepted value with an empty message and the first
// refused value with its error. Changing a limit means changing both halves of its pair and the
// number in the message.
TEST(AppBackupEnvelopeTest, RecordsPastTheDocumentLimitsAreRefusedAtTheirEdges) {
  // Builds the plan's milestones for member "u1". The document has no household in these cases,
  // and the age 120 case must still read, so the user id need not match a known member.
  const auto longevity = [](int64_t age) {
    return Json{{"users", Json::array({Json{{"userId", "u1"}, {"longevityAge", age}}})}};
  };
  const auto member = [](const std::string& name, int64_t birthYear) {
    return Json{{"id", "u1"}, {"name", name}, {"birthYear", birthYear}, {"birthMonth", 1}};
  };
  // One-byte letters, so 200 characters are also 200 bytes and the edge is the same whichever is
  // counted.
  const std::string name200(200, 'n');
  const std::string name201(201, 'n');
  // The ids run from "e0" upwards and differ from one another, so the count is the one thing the
  // two cases change.
  const auto expenses = [](int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
      list.push_back({{"id", "e" + std::to_string(i)},
                      {"name", "Expense"},
                      {"type", "livingExpense"},
                      {"annualAmount", 12.0},
                      {"frequency", "monthly"}});
    }
    return list;
  };
  const std::vector<FailureCase> cases = {
      {"plan of 1,000 expenses",
       [&](Json& d) {
         // The limit is on incomes and expenses together. With no incomes in the plan, 1,000
         // expenses reach it exactly.
         d["plans"] = Json::array({planRecord({{"expenses", expenses(1000)}})});
       },
       ""},
      {"plan of 1,001 expenses",
       [&](Json& d) {
         d["plans"] = Json::array({planRecord({{"expenses", expenses(1001)}})});
       },
       "Plan \"p1\" has more than 1000 incomes and expenses."},
      {"plan name of 200",
       [&](Json& d) {
         d["plans"] = Json::array({planRecord({{"name", name200}})});
       },
       ""},
      {"plan name of 201",
       [&](Json& d) {
         d["plans"] = Json::array({planRecord({{"name", name201}})});
       },
       "Plan \"p1\" has a name longer than 200 characters."},
      {"plan of 150 years",
       [](Json& d) {
         // The plan starts on 2031-01-01, and 2181 - 2031 = 150, so it is accepted although its
         // last day lies just one day short of 151 full years. The limit therefore goes by the
         // difference of the calendar years.
         d["plans"] = Json::array({planRecord({{"endDate", "2181-12-31T00:00:00.000Z"}})});
       },
       ""},
      {"plan of 151 years",
       [](Json& d) {
         // One calendar year further: 2182 - 2031 = 151, which is refused.
         d["plans"] = Json::array({planRecord({{"endDate", "2182-12-31T00:00:00.000Z"}})});
       },
       "Plan \"p1\" ends more than 150 years after it starts."},
      {"longevity 120",
       [&](Json& d) {
         d["plans"] = Json::array({planRecord({{"milestones", longevity(120)}})});
       },
       ""},
      {"longevity 121",
       [&](Json& d) {
         d["plans"] = Json::array({planRecord({{"milestones", longevity(121)}})});
       },
       "Plan \"p1\" gives member \"u1\" a longevity age above 120."},
      // Values the plan decoder would repair away, refused as the backup writes them.
      {"longevity 1e308",
       [&](Json& d) {
         // Written out by hand because the longevity helper takes an int64_t, which cannot hold
         // 1e308. The expected error is the same as for 121.
         d["plans"] = Json::array({planRecord(
             {{"milestones", Json{{"users", Json::array({Json{{"userId", "u1"}, {"longevityAge", 1e308}}})}}}})});
       },
       "Plan \"p1\" gives member \"u1\" a longevity age above 120."},
      {"plan ending in the year 150",
       [](Json& d) {
         // An end in the year 150 also lies before the start in 2031. The message about the range
         // of years shows that this check wins over the one that the plan ends after it starts.
         d["plans"] = Json::array({planRecord({{"endDate", "0150-12-31T00:00:00.000Z"}})});
       },
       "Plan \"p1\" starts or ends outside 1900 to 2320."},
      {"plan ending as it starts",
       [](Json& d) {
         // The end equals the start to the millisecond and is refused, so the end must be strictly
         // later.
         d["plans"] = Json::array({planRecord({{"endDate", "2031-01-01T00:00:00.000Z"}})});
       },
       "Plan \"p1\" does not end after it starts."},
      {"member name of 200", [&](Json& d) { setHousehold(d, member(name200, 1970)); }, ""},
      {"member name of 201", [&](Json& d) { setHousehold(d, member(name201, 1970)); },
       "Household member \"u1\" has a name longer than 200 characters."},
      {"born 1900", [&](Json& d) { setHousehold(d, member("Sam", 1900)); }, ""},
      {"born 1899", [&](Json& d) { setHousehold(d, member("Sam", 1899)); },
       "Household member \"u1\" has a birth year outside 1900 to 2200."},
      {"account name of 200",
       [&](Json& d) {
         // The account is otherwise complete, so the length of its name decides the outcome. The
         // case after it differs by one character.
         d["current_financial_state"]["cashAccounts"] =
             Json::array({Json{{"id", "c1"}, {"name", name200}, {"type", "cash"}, {"balance", 1.0}}});
       },
       ""},
      {"account name of 201",
       [&](Json& d) {
         d["current_financial_state"]["cashAccounts"] =
             Json::array({Json{{"id", "c1"}, {"name", name201}, {"type", "cash"}, {"balance", 1.0}}});
       },
       "Account \"c1\" has a name longer than 200 characters."},
      {"entity name of 200", [&](Json& d) { d["financial_entities"][0]["name"] = name200; }, ""},
      {"entity name of 201", [&](Json& d) { d["financial_entities"][0]["name"] = name201; },
       "Financial entity \"e1\" has a name longer than 200 characters."},
      {"snapshot item name of 200",
       [&](Json& d) { d["financial_snapshots"][0]["items"][0]["name_at_snapshot"] = name200; }, ""},
      {"snapshot item name of 201",
       [&](Json& d) { d["financial_snapshots"][0]["items"][0]["name_at_snapshot"] = name201; },
       "Financial snapshot item \"i1\" has a name longer than 200 characters."},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Json document = documentJson();
    c.damage(document);
    // Stays empty when the document reads, so one comparison serves both accepted and refused
    // cases: an accepted document that throws shows its error text against "".
    std::string message;
    try {
      AppBackupEnvelope::fromJson(document);
    } catch (const engine::FormatError& error) {
      message = error.what();
    }
    EXPECT_EQ(message, c.message);
  }
}

// Rows that share an id cannot all be restored: the reader refuses them before anything is
// shown, naming the id.
TEST(AppBackupEnvelopeTest, RepeatedRecordIdsAreRefusedNamingTheId) {
  // The returned function keeps its own copy of the records, since it is called long after this
  // helper has returned. Json(records) turns the vector into a JSON array.
  const auto plans = [](std::vector<Json> records) { return [records](Json& d) { d["plans"] = Json(records); }; };
  const std::vector<FailureCase> cases = {
      {"distinct ids", plans({planRecord({{"id", "p1"}}), planRecord({{"id", "p2"}})}), ""},
      {"one plan id twice", plans({planRecord({{"id", "p1"}}), planRecord({{"id", "p2"}}), planRecord({{"id", "p1"}})}),
       "Backup lists the plan id \"p1\" more than once."},
      {"plan ids equal once trimmed", plans({planRecord({{"id", "p1"}}), planRecord({{"id", " p1\t"}})}),
       "Backup lists the plan id \"p1\" more than once."},
      {"two plans without an id",
       [](Json& d) {
         // planRecord supplies the id "p1", which is then removed. The plan decoder gives both
         // plans the id "recovered-plan", so they collide although neither has an id in the
         // document: uniqueness is judged on the decoded plans.
         Json first = planRecord(Json::object());
         first["plan"].erase("id");
         d["plans"] = Json::array({first, first});
       },
       "Backup lists the plan id \"recovered-plan\" more than once."},
      {"entity id twice, once spaced",
       [](Json& d) {
         // "e1" and "e1 " count as the same id, and the message quotes the later one with its
         // space. In the plan case above, the id is quoted trimmed.
         Json copy = d["financial_entities"][0];
         copy["local_id"] = "e1 ";
         d["financial_entities"].push_back(copy);
       },
       "Backup lists the financial entity id \"e1 \" more than once."},
      {"snapshot id twice",
       [](Json& d) {
         // The copied item gets an id of its own, "i2", so the snapshot id is the one repeated.
         Json copy = d["financial_snapshots"][0];
         copy["items"][0]["local_id"] = "i2";
         d["financial_snapshots"].push_back(copy);
       },
       "Backup lists the financial snapshot id \"s1\" more than once."},
      {"snapshot item id twice across snapshots",
       [](Json& d) {
         // The reverse of the case before: the snapshot ids differ and item "i1" occurs in both.
         // Item ids must therefore be unique across the whole backup, not just inside their
         // snapshot.
         Json copy = d["financial_snapshots"][0];
         copy["local_id"] = "s2";
         d["financial_snapshots"].push_back(copy);
       },
       "Backup lists the financial snapshot item id \"i1\" more than once."},
      {"cash account id twice",
       [](Json& d) {
         const Json account{{"id", "c1"}, {"name", "Checking"}, {"type", "cash"}, {"balance", 1.0}};
         d["current_financial_state"]["cashAccounts"] = Json::array({account, account});
       },
       "Backup lists the account id \"c1\" more than once."},
      {"a cash and an investment account sharing an id",
       [](Json& d) {
         // One cash account and one investment account, each alone in its list. The error shows
         // that both lists share a single set of ids.
         d["current_financial_state"]["cashAccounts"] =
             Json::array({Json{{"id", "a1"}, {"name", "Checking"}, {"type", "cash"}, {"balance", 1.0}}});
         d["current_financial_state"]["investmentAccounts"] = Json::array({Json{{"id", "a1"},
                                                                                {"name", "Brokerage"},
                                                                                {"type", "taxableInvestment"},
                                                                                {"balance", 1.0},
                                                                                {"allocation", {{"cash", 1.0}}}}});
       },
       "Backup lists the account id \"a1\" more than once."},
      {"household member id twice",
       [](Json& d) {
         // The member is valid and within the limits, so it passes those checks and fails on the
         // repeated id.
         const Json member{{"id", "u1"}, {"name", "Sam"}, {"birthYear", 1970}, {"birthMonth", 1}};
         d["globalSettings"]["userContext"] = Json{{"users", Json::array({member, member})}};
       },
       "Backup lists the household member id \"u1\" more than once."},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Json document = documentJson();
    c.damage(document);
    // As in the limits test, an empty text stands for a document that was read.
    std::string message;
    try {
      AppBackupEnvelope::fromJson(document);
    } catch (const engine::FormatError& error) {
      message = error.what();
    }
    EXPECT_EQ(message, c.message);
  }
}

// Required columns of a wrong kind give a FormatError with a message; optional ones give a
// TypeError. There is one damage for each reader: entity, snapshot, item and plan record.
TEST(AppBackupEnvelopeTest, OptionalTextsOfAnotherKindAreTypeErrors) {
  const std::vector<std::function<void(Json&)>> damages = {
      [](Json& d) { d["financial_entities"][0]["remote_id"] = 5; },
      [](Json& d) { d["financial_snapshots"][0]["note"] = Json::array(); },
      [](Json& d) { d["financial_snapshots"][0]["items"][0]["deleted_at"] = true; },
      [](Json& d) {
        // A plan with just an id and a name is enough to read, as the key order test shows, so the
        // number under lastModified is what fails.
        d["plans"] = Json::array({Json{{"plan", Json{{"id", "p1"}, {"name", "Plan"}}}, {"lastModified", 5}}});
      },
  };
  for (size_t i = 0; i < damages.size(); ++i) {
    // These cases have no names, so the index identifies the one that failed.
    SCOPED_TRACE(i);
    Json document = documentJson();
    damages[i](document);
    EXPECT_THROW(AppBackupEnvelope::fromJson(document), engine::TypeError);
  }
}

// The tolerant side of the reader: lists that may be absent, a plan that gets repaired, and
// simulation settings that are dropped one by one.
TEST(AppBackupEnvelopeTest, ReadsWhatMayBeMissingOrDamaged) {
  Json document = documentJson();
  // One list is removed and the other set to null, the two forms of absence the reader accepts.
  // Both must give an empty vector.
  document.erase("financial_snapshots");
  document["financial_entities"] = nullptr;
  // A plan document with a name of the wrong kind is repaired by the plan decoder.
  document["plans"] = Json::array({Json{{"plan", Json{{"id", "p1"}, {"name", 5}}}, {"lastModified", nullptr}}});
  // Six elements, of which four are dropped: an empty plan id, no plan id, a number in place of an
  // object, and a run count given as text. "p1" and "p3" remain.
  document["simulationSettings"] =
      Json::array({Json{{"planId", "p1"}, {"runCount", 500}}, Json{{"planId", ""}}, Json::object(), 5,
                   Json{{"planId", "p2"}, {"runCount", "many"}}, Json{{"planId", "p3"}}});

  const AppBackupEnvelope envelope = AppBackupEnvelope::fromJson(document);
  EXPECT_TRUE(envelope.financialEntities.empty());
  EXPECT_TRUE(envelope.financialSnapshots.empty());
  ASSERT_EQ(envelope.plans.size(), 1U);
  EXPECT_EQ(envelope.plans[0].plan.id, "p1");
  EXPECT_EQ(envelope.plans[0].lastModified, std::nullopt);
  // 6 - 4 = 2. The order is kept, so "p3" moves up to index 1. It names no run count and is still
  // accepted.
  ASSERT_EQ(envelope.simulationSettings.size(), 2U);
  EXPECT_EQ(envelope.simulationSettings[0].planId, "p1");
  EXPECT_EQ(envelope.simulationSettings[0].runCount, 500);
  EXPECT_EQ(envelope.simulationSettings[1].planId, "p3");
  // The state takes the document's date, in UTC.
  EXPECT_EQ(envelope.currentFinancialState.currentDate, DateTime::utc(2031, 3, 31));
}

// Reads a document and writes it again, then looks at the keys and at the text of two numbers.
TEST(AppBackupEnvelopeTest, WritesKeysInTheirOrderAndLeavesOutWhatIsEmpty) {
  Json document = documentJson();
  // The empty lastModified is there to be left out: the written record must hold "plan" alone.
  document["plans"] = Json::array({Json{{"plan", Json{{"id", "p1"}, {"name", "Plan"}}}, {"lastModified", ""}}});
  const Json written = AppBackupEnvelope::fromJson(document).toJson();

  std::vector<std::string> keys;
  // items() walks the keys in stored order, so the comparison covers their order as well as their
  // presence. simulationSettings must be missing, because the document had none.
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"schemaVersion", "exportedAt", "current_date", "current_financial_state",
                                            "appVersion", "globalSettings", "plans", "financial_entities",
                                            "financial_snapshots"}));
  std::vector<std::string> planRecordKeys;
  for (const auto& [key, value] : written["plans"][0].items()) planRecordKeys.push_back(key);
  EXPECT_EQ(planRecordKeys, std::vector<std::string>{"plan"});
  // An integer total or value reads as a real and is written as one.
  EXPECT_EQ(written["financial_snapshots"][0]["total_cash"].dump(), "100.0");
  // The text is compared because Json treats 100 and 100.0 as equal, which would hide the change
  // from integer to real.
  EXPECT_EQ(written["financial_snapshots"][0]["items"][0]["value"].dump(), "100.0");
}

// Goes from a row with its optional columns unset to one with them filled in, and checks that the
// records compare equal after writing and reading.
TEST(AppBackupEnvelopeTest, RowRecordsCarryEveryColumnUnderItsNameAndReadBack) {
  BackedUpFinancialEntityRecord entity = readBackedUpEntityRecord(entityJson());
  // The columns that the fixture leaves out must not appear in the text, not even as null.
  EXPECT_EQ(backupJson(entity).dump(),
            R"({"local_id":"e1","entity_kind":"account","name":"Checking","entity_type":"cash","metadata_json":"{}",)"
            R"("created_at":"2031-01-01T00:00:00.000Z","updated_at":"2031-01-02T00:00:00.000Z","sync_state":"dirty",)"
            R"("version":1})");
  // These four optional columns are the ones entityJson leaves out, so from here on the record has
  // every column set.
  entity.bookkeeping.remoteId = "r1";
  entity.ownerIdsJson = "[\"u1\"]";
  entity.bookkeeping.deletedAt = "2031-02-01T00:00:00.000Z";
  entity.bookkeeping.lastSyncedAt = "2031-01-15T00:00:00.000Z";
  EXPECT_EQ(readBackedUpEntityRecord(backupJson(entity)), entity);

  BackedUpFinancialSnapshotRecord snapshot = readBackedUpSnapshotRecord(snapshotJson());
  snapshot.snapshot.note = "year end";
  // 0.1 has no exact binary form, and the item's value below is negative and very small. Both must
  // come back equal, so the conversion may not round.
  snapshot.snapshot.totalCash = 0.1;
  snapshot.items[0].bookkeeping.remoteId = "r2";
  snapshot.items[0].value = -2.5e-7;
  const Json written = backupJson(snapshot);
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  // The note, now set, stands between source and total_cash. remote_id, deleted_at and
  // last_synced_at are still unset and have no key, and items comes last.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"local_id", "snapshot_day", "source", "note", "total_cash", "total_investments",
                                      "total_other_assets", "total_assets", "total_debts", "net_worth", "created_at",
                                      "updated_at", "sync_state", "version", "items"}));
  EXPECT_EQ(readBackedUpSnapshotRecord(written), snapshot);
}

// Every column set, each to a value no other column holds: a key renamed, moved or wired to
// another member changes the text, and the text reads back to the same records.
TEST(AppBackupEnvelopeTest, RowRecordsWithEveryColumnSetKeepTheirText) {
  // Fills RowBookkeeping by position, so the arguments must follow its member order. The prefix
  // tells entity, snapshot and item apart, and the suffix names the column, so a swapped pair
  // shows in the text.
  const auto bookkeeping = [](const std::string& prefix, int64_t version) {
    return RowBookkeeping{prefix + "-local",
                          prefix + "-remote",
                          prefix + "-created",
                          prefix + "-updated",
                          prefix + "-deleted",
                          prefix + "-sync",
                          version,
                          prefix + "-synced"};
  };
  // Also filled by position. The versions 2, 3 and 4 differ between the three records for the same
  // reason as the prefixes.
  const BackedUpFinancialEntityRecord entity{bookkeeping("e", 2), "kind", "Checking", "type", "[\"u1\"]", "{}"};
  // owner_ids_json and metadata_json are texts that themselves hold JSON, so the quotes inside
  // them appear escaped.
  const std::string entityText =
      R"({"local_id":"e-local","remote_id":"e-remote","entity_kind":"kind","name":"Checking","entity_type":"type",)"
      R"("owner_ids_json":"[\"u1\"]","metadata_json":"{}","created_at":"e-created","updated_at":"e-updated",)"
      R"("deleted_at":"e-deleted","sync_state":"e-sync","version":2,"last_synced_at":"e-synced"})";
  EXPECT_EQ(backupJson(entity).dump(), entityText);
  // Reads the literal text and not the writer's output, so a wrong key used by both writer and
  // reader could not cancel itself out.
  EXPECT_EQ(readBackedUpEntityRecord(Json::parse(entityText)), entity);

  // The six totals differ from one another and still add up: 1.5 + 2.5 + 3.5 = 7.5 in assets, less
  // 0.25 of debts gives 7.25. The item points to "s-local" and "e-local", the ids of the snapshot
  // here and the entity above.
  const BackedUpFinancialSnapshotRecord snapshot{
      {bookkeeping("s", 3), "2031-01-01", "manual", "note", 1.5, 2.5, 3.5, 7.5, 0.25, 7.25},
      {{bookkeeping("i", 4), "s-local", "e-local", "account", "Checking", "cash", 1.75, "{\"m\":1}"}}};
  // A new column has to be added here at the place where the writer puts it. The items follow the
  // snapshot's last column.
  const std::string snapshotText =
      R"({"local_id":"s-local","remote_id":"s-remote","snapshot_day":"2031-01-01","source":"manual",)"
      R"("note":"note","total_cash":1.5,"total_investments":2.5,"total_other_assets":3.5,"total_assets":7.5,)"
      R"("total_debts":0.25,"net_worth":7.25,"created_at":"s-created","updated_at":"s-updated",)"
      R"("deleted_at":"s-deleted","sync_state":"s-sync","version":3,"last_synced_at":"s-synced","items":[)"
      R"({"local_id":"i-local","remote_id":"i-remote","snapshot_id":"s-local","entity_id":"e-local",)"
      R"("entity_kind":"account","name_at_snapshot":"Checking","type_at_snapshot":"cash","value":1.75,)"
      R"("metadata_json":"{\"m\":1}","created_at":"i-created","updated_at":"i-updated","deleted_at":"i-deleted",)"
      R"("sync_state":"i-sync","version":4,"last_synced_at":"i-synced"}]})";
  // Text is compared instead of Json values, so the order of the keys and the form of the numbers
  // count too.
  EXPECT_EQ(backupJson(snapshot).dump(), snapshotText);
  EXPECT_EQ(readBackedUpSnapshotRecord(Json::parse(snapshotText)), snapshot);
}

}  // namespace
}  // namespace kestrova::app
