/*
 * Exercises a household from its derived values to its JSON form: filing status, member lookups,
 * copying, reading, writing and the reader's errors. Households are built in code or parsed from
 * literal JSON, and several checks compare the dumped text, so key order and omitted fields count
 * too. The last test runs on a separate small stack, since there the depth of recursion is what
 * matters.
 */
#include "engine/state/user_account_context.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_document_test_support.h"

namespace kestrova::engine {
namespace {

// The birth month is fixed at 1; a distinct birth year lets a test tell apart members that share
// an id.
UserProfile member(std::string id, int64_t birthYear = 1970, std::optional<std::string> name = std::nullopt) {
  return UserProfile{std::move(id), std::move(name), birthYear, 1};
}

TEST(UserAccountContextTest, FilingStatusFollowsMemberCount) {
  const struct {
    size_t members;
    TaxFilingStatus status;
  } cases[] = {{0, TaxFilingStatus::single},
               {1, TaxFilingStatus::single},
               {2, TaxFilingStatus::marriedFilingJointly},
               {3, TaxFilingStatus::marriedFilingJointly}};
  for (const auto& c : cases) {
    UserAccountContext household;
    for (size_t i = 0; i < c.members; ++i) household.users.push_back(member("u" + std::to_string(i)));
    EXPECT_EQ(household.filingStatus(), c.status) << c.members;
  }
}

TEST(UserAccountContextTest, PrimaryUserAndLookups) {
  // Member "a" has a blank name, and two members share the id "b", told apart by the birth years
  // 1972 and 1990.
  UserAccountContext household{{member("a", 1970, "  "), member("b", 1972, "Bea"), member("b", 1990)}};
  EXPECT_EQ(household.primaryUser()->id, "a");

  household.primaryUserId = "b";
  EXPECT_EQ(household.primaryUser()->birthYear, 1972);  // the first member with the id
  household.primaryUserId = "nobody";
  EXPECT_EQ(household.primaryUser()->id, "a");

  EXPECT_EQ(household.byId("b")->birthYear, 1972);
  EXPECT_EQ(household.byId("c"), std::nullopt);
  EXPECT_EQ(household.displayNameFor("b"), "Bea");
  // A name of blanks counts as none, so the id is shown; an unknown id such as "zed" is shown as
  // given.
  EXPECT_EQ(household.displayNameFor("a"), "a");
  EXPECT_EQ(household.displayNameFor("zed"), "zed");

  EXPECT_EQ(UserAccountContext{}.primaryUser(), std::nullopt);
}

TEST(UserAccountContextTest, CopyWithReplacesOnlyTheMembers) {
  const UserAccountContext household{{member("a")}, "a", "USA", "NY", "NY-NYC", "EUR"};
  const auto copy = household.copyWith({member("x"), member("y")});
  EXPECT_EQ(copy.users.size(), 2u);
  EXPECT_EQ(copy.users[0].id, "x");
  // Swapping the copy's members into the original's JSON leaves the other fields as the sole
  // possible difference. The currency is not the default "USD", so a copy that reset it would fail
  // here.
  Json expected = household.toJson();
  expected["users"] = copy.toJson()["users"];
  EXPECT_EQ(copy.toJson(), expected);
}

TEST(UserAccountContextTest, ReadsTrimsDefaultsAndUpperCasesTheLocality) {
  const auto household = UserAccountContext::fromJson(Json::parse(R"({
      "users": [{"id": "a", "birthYear": 1970}, {"id": "b", "name": "Bea", "birthYear": 1972, "birthMonth": 6}],
      "primaryUserId": " b ", "countryCode": "  ", "stateCode": " NY", "localityCode": "ny-nyc",
      "currencyCode": null})"));
  EXPECT_EQ(household.users.size(), 2u);
  EXPECT_EQ(household.primaryUserId, "b");
  EXPECT_EQ(household.countryCode, "USA");
  EXPECT_EQ(household.stateCode, "NY");
  EXPECT_EQ(household.localityCode, "NY-NYC");
  EXPECT_EQ(household.currencyCode, "USD");
  EXPECT_EQ(household.toJson().dump(),
            R"({"users":[{"id":"a","birthYear":1970,"birthMonth":1},{"id":"b","name":"Bea","birthYear":1972,)"
            R"("birthMonth":6}],"primaryUserId":"b","countryCode":"USA","stateCode":"NY","localityCode":"NY-NYC",)"
            R"("currencyCode":"USD"})");

  // Unset optional fields are left out, whereas countryCode and currencyCode are written even at
  // their defaults.
  const auto minimal = UserAccountContext::fromJson(Json::parse(R"({"users": [], "currencyCode": "CAD"})"));
  EXPECT_EQ(minimal.toJson().dump(), R"({"users":[],"countryCode":"USA","currencyCode":"CAD"})");
  // Written JSON reads back to the same JSON, so trimming and upper-casing change nothing the
  // second time.
  EXPECT_EQ(UserAccountContext::fromJson(household.toJson()).toJson(), household.toJson());
}

TEST(UserAccountContextTest, ReaderFailsWithFixedMessages) {
  // The messages for text fields show the value but not the key. In the row with two bad values,
  // primaryUserId is read first, so true is reported and 840 is not.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({})", "userContext.users must be an array."},
      {R"({"users": {"id": "a"}})", "userContext.users must be an array."},
      {R"([])", "userContext.users must be an array."},
      {R"({"users": [{"id": "a", "birthYear": 1970}, 3]})", "userContext.users[] must be an object."},
      {R"({"users": [{"id": " ", "birthYear": 1970}]})", "user.id must be a non-empty string."},
      {R"({"users": [], "countryCode": 840})", "Expected string value, got 840."},
      {R"({"users": [], "countryCode": 840.0})", "Expected string value, got 840.0."},
      {R"({"users": [], "primaryUserId": true, "countryCode": 840})", "Expected string value, got true."},
      {R"({"users": [], "localityCode": ["NYC"]})", "Expected string value, got [\"NYC\"]."},
  };
  for (const auto& c : cases) {
    try {
      UserAccountContext::fromJson(Json::parse(c.json));
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.json;
    }
  }
}

// On the stack of a small worker: a household at the nesting limit is read, and its deepest value
// shown in an error message; a deeper one built in code is refused before anything follows it.
TEST(UserAccountContextTest, DeepDocumentsOnAWorkerSizedStack) {
  testing::runOnWorkerStack([] {
    // The document, the list and the member take three levels, the note the other 509.
    const auto household = UserAccountContext::fromJson(parseJsonDocument(
        R"({"users": [{"id": "a", "birthYear": 1970, "note": )" + testing::nestedArraysText(509) + "}]}"));
    EXPECT_EQ(household.users.at(0).birthYear, 1970);

    // The document itself is one level, so 511 arrays reach 512, the deepest still accepted. The
    // failure then comes from the wrong kind of value, and its message holds all 511 levels.
    const std::string deepCode = testing::nestedArraysText(511);
    try {
      UserAccountContext::fromJson(parseJsonDocument(R"({"users": [], "countryCode": )" + deepCode + "}"));
      ADD_FAILURE();
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), "Expected string value, got " + deepCode + ".");
    }

    // Built directly, this value does not pass through parseJsonDocument, so the reader's own
    // check has to refuse it. That check must run before countryCode is read, or showing the value
    // would recurse through 100,000 levels.
    Json deep = Json::object();
    deep["users"] = Json::array();
    deep["countryCode"] = testing::nestedArrays(100'000);
    try {
      UserAccountContext::fromJson(deep);
      ADD_FAILURE();
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "JSON nested deeper than 512 levels");
    }
  });
}

}  // namespace
}  // namespace kestrova::engine
