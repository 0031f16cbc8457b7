#include "engine/state/current_financial_state.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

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
  const auto state = CurrentFinancialState::fromJson(Json::parse(fullState), today);
  const Json written = state.toJson();
  EXPECT_EQ(written, Json::parse(fullState));  // the fixture is already canonical
  const auto reread = CurrentFinancialState::fromJson(written, today);
  EXPECT_EQ(reread.toJson().dump(), written.dump());
  EXPECT_EQ(reread.currentDate, today);
  EXPECT_EQ(reread.investmentAccounts[0]->entities.size(), 3u);
  EXPECT_EQ(reread.investmentAccounts[0]->entities[2]->id, "brokerage_cash_2");
}

TEST(CurrentFinancialStateTest, EmptyDocumentAndSnapshotConversion) {
  const auto state = CurrentFinancialState::fromJson(Json::object(), today);
  EXPECT_EQ(state.toJson().dump(), R"({"cashAccounts":[],"investmentAccounts":[],"assets":[],"debts":[]})");
  const auto snapshot = CurrentFinancialState::empty(today).toFinancialSnapshot();
  EXPECT_EQ(snapshot.date, today);
  EXPECT_TRUE(snapshot.cashAccounts.empty() && snapshot.assets.empty());
  EXPECT_EQ(CurrentFinancialState::fromFinancialSnapshot(snapshot).currentDate, today);
}

TEST(CurrentFinancialStateTest, MissingDatesTakeTheReadersDate) {
  const auto state = CurrentFinancialState::fromJson(
      Json::parse(R"({"assets": [{"id": "a", "name": "Art", "value": 10}],
                      "debts": [{"id": "d", "name": "Loan", "value": 1000}]})"),
      today);
  EXPECT_EQ(state.assets[0]->purchaseDate, today);
  EXPECT_EQ(state.debts[0]->originationDate, today);
  const auto copy = state.copyWith({.currentDate = DateTime::utc(2030, 1, 1)});
  EXPECT_EQ(copy.assets, state.assets);
  EXPECT_EQ(copy.currentDate, DateTime::utc(2030, 1, 1));
}

TEST(CurrentFinancialStateTest, BadDocumentsFailWithTheListsMessage) {
  struct Case {
    const char* document;
    const char* message;
  };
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
      ADD_FAILURE() << c.document;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  EXPECT_THROW(CurrentFinancialState::fromJson(Json::parse(R"({"assets": {}})"), today), TypeError);
  EXPECT_THROW(CurrentFinancialState::fromJson(Json::parse(R"({"cashAccounts": [{"id": "c", "name": "C"}]})"), today),
               TypeError);
}

}  // namespace
}  // namespace kestrova::engine
