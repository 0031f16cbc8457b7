/*
 * Tests reading and writing the financial state as JSON. The first tests check what a good
 * document gives: canonical text survives a round trip, missing lists are empty and missing dates
 * take the date passed in. The next ones check which values are refused, largely by comparing the
 * exact message, so that the list or key at fault is named. The last runs on a small stack, where
 * recursion through a very deep document would overflow. Tests that need a full document share the
 * fullState text and parse it afresh.
 */
#include "engine/state/current_financial_state.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/base/json_document.h"
#include "engine/base/json_document_test_support.h"

namespace kestrova::engine {
namespace {

// Differs from every date in fullState, so a date filled in by the reader cannot pass for one read
// from that text.
const DateTime today = DateTime::utc(2026, 3, 15);

// Every kind of account, an asset with and without a loan, and a debt.
constexpr const char* fullState = R"({
  "cashAccounts": [
    {"id": "checking", "name": "Checking", "type": "cash", "balance": 12000.0, "owners": ["u1"]},
    {"id": "hsa", "name": "HSA cash", "type": "healthSavingsAccount", "balance": 800.5}
  ],
  "investmentAccounts": [
    {"id": "brokerage", "name": "Brokerage", "type": "taxableInvestment", "balance": 100000.0,
     "costBasis": 0.0, "costBasisIsExplicit": true, "reinvestDividends": false,
     "allocation": {"stock": 0.6, "bond": 0.3, "cash": 0.1}, "defaultFrequency": "quarterly",
     "owners": ["u1", "u2"]},
    {"id": "k401", "name": "401k", "type": "traditional401k", "balance": 250000.0,
     "priorYearEndBalance": 240000.0, "reinvestDividends": true,
     "allocation": {"stock": 1.0}, "defaultFrequency": "monthly"},
    {"id": "roth", "name": "Roth IRA", "type": "rothIRA", "balance": 50000.0, "reinvestDividends": true,
     "allocation": {"stock": 0.8, "bond": 0.2}, "defaultFrequency": "quarterly", "owners": ["u2"]}
  ],
  "assets": [
    {"id": "house", "name": "House", "type": "house", "value": 500000.0, "purchaseDate": 1262304000000,
     "purchasePrice": 350000.0, "appreciationRate": 0.03,
     "loan": {"principal": 300000.0, "currentBalance": 200000.0, "annualInterestRate": 0.04, "termMonths": 360,
              "startDate": 1262304000000, "monthlyPayment": 1432.25},
     "loanBalance": 190000.0},
    {"id": "car", "name": "Car", "type": "vehicle", "value": 20000.0, "purchaseDate": -86400001,
     "purchasePrice": 30000.0}
  ],
  "debts": [
    {"id": "card", "name": "Card", "type": "creditCard", "value": 3000.0, "originalPrincipal": 5000.0,
     "currentBalance": 3000.0, "interestRate": 0.22, "isFixedRate": false, "monthlyPayment": 150.0,
     "originationDate": 1577836800000, "expectedPayoffDate": 1893456000000, "additionalFees": 25.0}
  ]
})";

TEST(CurrentFinancialStateTest, CanonicalWriteIsAFixedPointOfTheStrictReader) {
  // The text includes values that are easy to lose, such as a cost basis of 0.0 given explicitly
  // and a negative purchase date; both must come back as written.
  const auto state = CurrentFinancialState::fromJson(Json::parse(fullState), today);
  const Json written = state.toJson();
  EXPECT_EQ(written, Json::parse(fullState));  // the fixture is already canonical
  const auto reread = CurrentFinancialState::fromJson(written, today);
  // Comparing the dumped text is stricter than comparing values, as it also pins the order of keys
  // and the form of numbers.
  EXPECT_EQ(reread.toJson().dump(), written.dump());
  EXPECT_EQ(reread.currentDate, today);
  // The entities come from the allocation: stock, bond and cash give three, and cash, at index 2,
  // gets the id brokerage_cash_2.
  EXPECT_EQ(reread.investmentAccounts[0]->entities.size(), 3u);
  EXPECT_EQ(reread.investmentAccounts[0]->entities[2]->id, "brokerage_cash_2");
}

TEST(CurrentFinancialStateTest, EmptyDocumentAndSnapshotConversion) {
  const auto state = CurrentFinancialState::fromJson(Json::object(), today);
  // A state with nothing in it still writes all four lists, in this order.
  EXPECT_EQ(state.toJson().dump(), R"({"cashAccounts":[],"investmentAccounts":[],"assets":[],"debts":[]})");
  const auto snapshot = CurrentFinancialState::empty(today).toFinancialSnapshot();
  EXPECT_EQ(snapshot.date, today);
  EXPECT_TRUE(snapshot.cashAccounts.empty() && snapshot.assets.empty());
  // The date has to survive both conversions, since a snapshot carries it while the JSON does not.
  EXPECT_EQ(CurrentFinancialState::fromFinancialSnapshot(snapshot).currentDate, today);
}

TEST(CurrentFinancialStateTest, MissingDatesTakeTheReadersDate) {
  // Neither the asset nor the debt gives a date here, nor a type, and both are still read.
  const auto state =
      CurrentFinancialState::fromJson(Json::parse(R"({"assets": [{"id": "a", "name": "Art", "value": 10}],
                      "debts": [{"id": "d", "name": "Loan", "value": 1000}]})"),
                                      today);
  EXPECT_EQ(state.assets[0]->purchaseDate, today);
  EXPECT_EQ(state.debts[0]->originationDate, today);
  const auto copy = state.copyWith({.currentDate = DateTime::utc(2030, 1, 1)});
  // The vectors hold pointers, so equality means the copy shares the same asset objects. Moving
  // the state's date therefore leaves the purchase date filled in earlier unchanged.
  EXPECT_EQ(copy.assets, state.assets);
  EXPECT_EQ(copy.currentDate, DateTime::utc(2030, 1, 1));
}

TEST(CurrentFinancialStateTest, BadDocumentsFailWithTheListsMessage) {
  struct Case {
    const char* document;
    const char* message;
  };
  // The third row has two bad lists, with investments first in the text. The message names the
  // cash account, because the reader follows its own order of lists and not the document's. The
  // last row passes the element check and fails deeper, inside the account's allocation.
  const Case cases[] = {
      {R"({"debts": ["x"]})", "debt must be a JSON object."},
      {R"({"assets": [1]})", "asset must be a JSON object."},
      {R"({"investmentAccounts": [1], "cashAccounts": [1]})", "cash account must be a JSON object."},
      {R"({"investmentAccounts": [null]})", "investment account must be a JSON object."},
      {R"({"investmentAccounts": [{"id": "i", "name": "I", "balance": 1, "allocation": [1]}]})",
       "map must be a JSON object."},
  };
  for (const auto& c : cases) {
    try {
      CurrentFinancialState::fromJson(Json::parse(c.document), today);
      // Reached only when the reading did not throw, so a document wrongly accepted counts as a
      // failure.
      ADD_FAILURE() << c.document;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // A list of the wrong kind, or a required balance that is missing, is a TypeError rather than
  // the FormatError of the rows above.
  EXPECT_THROW(CurrentFinancialState::fromJson(Json::parse(R"({"assets": {}})"), today), TypeError);
  EXPECT_THROW(CurrentFinancialState::fromJson(Json::parse(R"({"cashAccounts": [{"id": "c", "name": "C"}]})"), today),
               TypeError);
}

// Text cannot hold them, but a document built in code can: every amount and rate of every list
// is refused when it is not finite, naming its key.
TEST(CurrentFinancialStateTest, NonFiniteAmountsAreRefusedNamingTheField) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* pointer;
    double value;
    const char* message;
  };
  // The indexes refer to fullState: investment account 0 is the brokerage, with a cost basis and a
  // bond share, and account 1 is the 401k, the only one with a prior year-end balance. Asset 0 is
  // the house, the only one with a loan. A new amount or rate in the document needs a row here and
  // a value in fullState.
  const Case cases[] = {
      {"/cashAccounts/0/balance", infinity, R"(Expected a finite number for "balance", got Infinity)"},
      {"/investmentAccounts/0/balance", nan, R"(Expected a finite number for "balance", got NaN)"},
      {"/investmentAccounts/0/costBasis", -infinity, R"(Expected a finite number for "costBasis", got -Infinity)"},
      {"/investmentAccounts/1/priorYearEndBalance", nan,
       R"(Expected a finite number for "priorYearEndBalance", got NaN)"},
      // A NaN fraction would pass the sum check, since no comparison with NaN fails.
      {"/investmentAccounts/0/allocation/bond", nan, R"(Expected a finite number for "bond", got NaN)"},
      {"/assets/0/value", infinity, R"(Expected a finite number for "value", got Infinity)"},
      {"/assets/0/purchasePrice", nan, R"(Expected a finite number for "purchasePrice", got NaN)"},
      {"/assets/0/appreciationRate", infinity, R"(Expected a finite number for "appreciationRate", got Infinity)"},
      {"/assets/0/loanBalance", nan, R"(Expected a finite number for "loanBalance", got NaN)"},
      {"/assets/0/loan/principal", infinity, R"(Expected a finite number for "principal", got Infinity)"},
      {"/assets/0/loan/currentBalance", nan, R"(Expected a finite number for "currentBalance", got NaN)"},
      {"/assets/0/loan/annualInterestRate", nan, R"(Expected a finite number for "annualInterestRate", got NaN)"},
      {"/assets/0/loan/monthlyPayment", infinity, R"(Expected a finite number for "monthlyPayment", got Infinity)"},
      {"/debts/0/value", -infinity, R"(Expected a finite number for "value", got -Infinity)"},
      {"/debts/0/originalPrincipal", nan, R"(Expected a finite number for "originalPrincipal", got NaN)"},
      {"/debts/0/currentBalance", infinity, R"(Expected a finite number for "currentBalance", got Infinity)"},
      {"/debts/0/interestRate", nan, R"(Expected a finite number for "interestRate", got NaN)"},
      {"/debts/0/monthlyPayment", infinity, R"(Expected a finite number for "monthlyPayment", got Infinity)"},
      {"/debts/0/additionalFees", nan, R"(Expected a finite number for "additionalFees", got NaN)"},
  };
  for (const auto& c : cases) {
    // A fresh parse for each case keeps the bad value of one row out of the next, so the message
    // can only be about the field under test.
    Json document = Json::parse(fullState);
    // The pointer names a key that fullState already has, so this replaces a good number and
    // leaves the rest of the document valid.
    document[Json::json_pointer(c.pointer)] = c.value;
    try {
      CurrentFinancialState::fromJson(document, today);
      ADD_FAILURE() << c.pointer << " was read";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.pointer;
    }
  }
}

// A term far outside any loan is read as written, since the amortization treats every term below
// one month alike; one beyond the 64-bit range cannot be held and is refused.
TEST(CurrentFinancialStateTest, LoanTermsAreWholeNumbersWithinTheInt64Range) {
  struct Case {
    // Kept as text and spliced into the document, so that the parser sees the exact spelling: a
    // whole number, one with a decimal point or one with an exponent.
    const char* term;
    std::optional<int64_t> read;  // none when refused
    const char* shown;
  };
  // The lowest 64-bit value is a power of two, so a double holds it exactly and the form with .0
  // reads the same. A fraction is cut off, not rounded: 359.9 gives 359. The highest value is
  // 9223372036854775807, so the fourth row is one too large. In the last row the message shows the
  // number as the library prints it, 1e+300, not as it was typed.
  const Case cases[] = {
      {"-9223372036854775808", INT64_MIN, nullptr},
      {"-9223372036854775808.0", INT64_MIN, nullptr},
      {"359.9", 359, nullptr},
      {"9223372036854775808", std::nullopt, "9223372036854775808"},
      {"1e300", std::nullopt, "1e+300"},
  };
  for (const auto& c : cases) {
    // The text stops right after the key; the term and then the closing brackets of the loan, the
    // asset, the list and the document complete it.
    const Json document = Json::parse(std::string(R"({"assets": [{"id": "h", "name": "House", "value": 1,
                                                      "loan": {"principal": 1, "termMonths": )") +
                                      c.term + "}}]}");
    try {
      const auto state = CurrentFinancialState::fromJson(document, today);
      EXPECT_EQ(state.assets.at(0)->loan->termMonths, c.read) << c.term;
    } catch (const FormatError& error) {
      // A FormatError is right only for rows without an expected value; a readable term that is
      // refused fails here.
      EXPECT_FALSE(c.read) << c.term;
      EXPECT_EQ(error.what(),
                std::string(R"(Expected a whole number within the 64-bit range for "termMonths", got )") + c.shown);
    }
  }
}

// On the stack of a small worker: a document at the nesting limit is read, and its deepest value
// shown in an error message; a deeper one built in code is refused before anything follows it.
TEST(CurrentFinancialStateTest, DeepDocumentsOnAWorkerSizedStack) {
  // The whole body runs inside the worker, so parsing, reading, building the message and
  // destroying the documents all have to fit its stack.
  testing::runOnWorkerStack([] {
    // The document, its list and the account take three levels, the note the other 509.
    const std::string account =
        R"({"id": "c", "name": "C", "balance": 5, "note": )" + testing::nestedArraysText(509) + "}";
    const auto state =
        CurrentFinancialState::fromJson(parseJsonDocument(R"({"cashAccounts": [)" + account + "]}"), today);
    EXPECT_EQ(state.cashAccounts.at(0)->balance, 5);

    // The deep value now sits where a number is expected. It is at the same depth as the note
    // above, 3 + 509 = 512 levels, so the parser lets it through and the error has to print all of
    // it.
    const std::string deepBalance = testing::nestedArraysText(509);
    try {
      CurrentFinancialState::fromJson(
          parseJsonDocument(R"({"cashAccounts": [{"id": "c", "name": "C", "balance": )" + deepBalance + "}]}"), today);
      ADD_FAILURE();
    } catch (const TypeError& error) {
      EXPECT_EQ(error.what(), R"(Expected a number for "balance", got )" + deepBalance);
    }

    // Built by moves: an initializer list would copy the deep value, and a copy recurses.
    Json deepAccount = Json::object();
    deepAccount["id"] = "c";
    deepAccount["name"] = "C";
    // Far beyond what parseJsonDocument accepts, so the value is built directly instead of being
    // parsed from text.
    deepAccount["balance"] = testing::nestedArrays(100'000);
    Json accounts = Json::array();
    accounts.push_back(std::move(deepAccount));
    Json deep = Json::object();
    deep["cashAccounts"] = std::move(accounts);
    // The balance is an array here too, but the nesting check comes first. Without it the reader
    // would reach the balance and try to print 100,000 levels in its message.
    try {
      CurrentFinancialState::fromJson(deep, today);
      ADD_FAILURE();
    } catch (const FormatError& error) {
      // The message gives the limit and not the value, so making it needs no recursion into the
      // document.
      EXPECT_STREQ(error.what(), "JSON nested deeper than 512 levels");
    }
  });
}

}  // namespace
}  // namespace kestrova::engine
