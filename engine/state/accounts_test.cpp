/*
 * Covers cash accounts and allocation-based investment accounts, from construction through JSON to
 * the table of account-type rules. Most tests build an account from a balance and shares, or read
 * one from JSON, then compare its generated holdings with expected rows. Frequency needs care: an
 * account built in code lets each kind of holding use its own, while one read from JSON gives all
 * its holdings the same. Failure tests fix the exception type, and often the exact message, for
 * each sort of bad input.
 */
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/state/basic_entity.h"
#include "engine/state/casting.h"
#include "engine/state/income.h"
#include "engine/state/investment_summary_account.h"
#include "engine/state/saving_account.h"

namespace kestrova::engine {
namespace {

// Gives typed access to one holding; at throws for an index out of range instead of reading past
// the end.
const BasicEntity& holding(const InvestmentAccount& account, size_t index) {
  return cast<BasicEntity>(*account.entities.at(index));
}

// One expected holding, limited to what differs between rows; expectHoldings checks the shared
// expectations itself.
struct Holding {
  const char* id;
  const char* name;
  EntityType type;
  double value;
  Frequency frequency;
};

void expectHoldings(const InvestmentAccount& account, const std::vector<Holding>& expected) {
  // A fatal check, because the loop indexes both lists. It leaves only this helper, and the
  // calling test goes on.
  ASSERT_EQ(account.entities.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const BasicEntity& actual = holding(account, i);
    const Holding& e = expected[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(actual.id, e.id);
    EXPECT_EQ(actual.name, e.name);
    // The kind is compared through its metadata, taken from a blank entity of the expected type.
    EXPECT_EQ(actual.meta(), BasicEntity::create(e.type, "", "", 0).meta());
    EXPECT_EQ(actual.value, e.value);
    // A new holding has seen no inflation yet, so both values start equal.
    EXPECT_EQ(actual.inflationAdjustedValue, e.value);
    EXPECT_EQ(actual.frequency(), e.frequency);
    // Generated holdings have no start or end and no source entity.
    EXPECT_EQ(actual.startDate, std::nullopt);
    EXPECT_EQ(actual.endDate, std::nullopt);
    EXPECT_EQ(actual.generatedFrom, nullptr);
  }
}

// The balance of 1000 makes shares easy to read as values: 0.25 becomes 250. Without a default
// frequency, each holding takes the one of its kind.
InvestmentSummaryAccount summary(OrderedMap<EntityType, double> percentages,
                                 std::optional<Frequency> defaultFrequency = std::nullopt) {
  return InvestmentSummaryAccount({.allocation = EntityAllocation(std::move(percentages)),
                                   .id = "a",
                                   .name = "Brokerage",
                                   .totalBalance = 1000,
                                   .defaultFrequency = defaultFrequency});
}

TEST(SavingAccountTest, HoldsOneCashHolding) {
  const SavingAccount account("c1", "Checking", 250);
  expectHoldings(account, {{"c1_cash", "Cash", EntityType::cash, 250, Frequency::monthly}});
  EXPECT_EQ(account.type, InvestmentAccountType::cash);
  EXPECT_EQ(account.totalBalance(), 250);
  // No cost basis is invented: unset stays distinct from zero.
  EXPECT_EQ(account.costBasis(), std::nullopt);
  EXPECT_TRUE(account.reinvestDividends);
  EXPECT_EQ(account.priorYearEndBalance, std::nullopt);
  EXPECT_TRUE(account.ownerIds.empty());

  // The account type changes only the account; its single holding is still monthly cash.
  const auto typed = SavingAccount::withType(InvestmentAccountType::healthSavingsAccount, "h", "HSA", {"u1"}, 10);
  EXPECT_EQ(typed.type, InvestmentAccountType::healthSavingsAccount);
  EXPECT_EQ(typed.ownerIds, std::vector<std::string>{"u1"});
  expectHoldings(typed, {{"h_cash", "Cash", EntityType::cash, 10, Frequency::monthly}});
}

TEST(InvestmentSummaryAccountTest, ExpandsTheAllocationIntoNumberedHoldings) {
  const OrderedMap<EntityType, double> split{
      {EntityType::cash, 0.1}, {EntityType::stock, 0.5}, {EntityType::bond, 0.4}};
  // Each id joins the account id, the kind and the position in the allocation, so reordering the
  // shares changes the ids. Cash is monthly here, while stock and bond are quarterly.
  expectHoldings(summary(split), {{"a_cash_0", "Cash", EntityType::cash, 100, Frequency::monthly},
                                  {"a_stock_1", "Stock", EntityType::stock, 500, Frequency::quarterly},
                                  {"a_bond_2", "Bond", EntityType::bond, 400, Frequency::quarterly}});
  // A default frequency given explicitly replaces the one of each kind, here for stock and bond.
  expectHoldings(summary(split, Frequency::monthly),
                 {{"a_cash_0", "Cash", EntityType::cash, 100, Frequency::monthly},
                  {"a_stock_1", "Stock", EntityType::stock, 500, Frequency::monthly},
                  {"a_bond_2", "Bond", EntityType::bond, 400, Frequency::monthly}});

  // A kind of two words is written capital_gain in the id and "Capital Gain" in the name.
  expectHoldings(summary({{EntityType::dividend, 0.25}, {EntityType::interest, 0.25}, {EntityType::capitalGain, 0.5}}),
                 {{"a_dividend_0", "Dividend", EntityType::dividend, 250, Frequency::quarterly},
                  {"a_interest_1", "Interest", EntityType::interest, 250, Frequency::monthly},
                  {"a_capital_gain_2", "Capital Gain", EntityType::capitalGain, 500, Frequency::annual}});

  const auto account = summary(split);
  EXPECT_EQ(account.totalBalance(), 1000);
  EXPECT_EQ(account.costBasis(), std::nullopt);
  EXPECT_EQ(account.type, InvestmentAccountType::taxableInvestment);
  EXPECT_TRUE(account.reinvestDividends);
}

TEST(InvestmentSummaryAccountTest, RefusesKindsThatAreNotHoldings) {
  for (const EntityType type :
       {EntityType::asset, EntityType::debt, EntityType::income, EntityType::salary, EntityType::expense}) {
    try {
      // Half stock and half the refused kind still sum to 1, so the sum check cannot be what
      // fails.
      summary({{EntityType::stock, 0.5}, {type, 0.5}});
      ADD_FAILURE() << "no error for " << textForm(type);
    } catch (const UnsupportedError& error) {
      EXPECT_EQ(error.what(), "Entity type " + textForm(type) + " not supported in InvestmentSummaryAccount");
    }
  }
}

TEST(InvestmentSummaryAccountTest, DefaultFrequencyIsTheFirstHoldings) {
  const auto stockFirst = summary({{EntityType::stock, 0.6}, {EntityType::cash, 0.4}});
  // The cash in second place stays monthly, yet the account's default comes from the stock in
  // first place.
  EXPECT_EQ(holding(stockFirst, 1).frequency(), Frequency::monthly);
  EXPECT_EQ(stockFirst.defaultFrequency(), Frequency::quarterly);
  EXPECT_EQ(stockFirst.toJson()["defaultFrequency"], "quarterly");
  EXPECT_EQ(summary({{EntityType::cash, 0.4}, {EntityType::stock, 0.6}}).defaultFrequency(), Frequency::monthly);
  // An explicit frequency wins over the quarterly one that a bond would have.
  EXPECT_EQ(summary({{EntityType::bond, 1}}, Frequency::daily).defaultFrequency(), Frequency::daily);

  auto other = stockFirst;
  other.entities = {
      std::make_shared<const Income>(IncomeParams{.flow = {.id = "i", .name = "I", .frequency = Frequency::weekly}})};
  // The income's weekly frequency is not taken over, and the empty list below gives quarterly as
  // well.
  EXPECT_EQ(other.defaultFrequency(), Frequency::quarterly);
  other.entities.clear();
  EXPECT_EQ(other.defaultFrequency(), Frequency::quarterly);
}

TEST(EntityAllocationTest, SumMustBeOneWithinTolerance) {
  // The sums are 1.00005, 0.99995 and 1. Together with the failing 1.0002 and 0.9998 below, they
  // place the tolerance between 0.00005 and 0.0002.
  for (const double last : {0.40005, 0.39995, 0.4}) {
    EXPECT_NO_THROW(EntityAllocation({{EntityType::stock, 0.6}, {EntityType::bond, last}})) << last;
  }
  // The sum is what gets tested: 2 − 1 + 1 is refused as 2.0, and an empty map as 0.0.
  const std::pair<OrderedMap<EntityType, double>, const char*> failing[] = {
      {{{EntityType::cash, 1.0002}}, "Percentages must sum to 100% (1.0), got 1.0002"},
      {{{EntityType::cash, 0.9998}}, "Percentages must sum to 100% (1.0), got 0.9998"},
      {{{EntityType::stock, 0.6}, {EntityType::bond, 0.6}}, "Percentages must sum to 100% (1.0), got 1.2"},
      {{{EntityType::stock, 2}, {EntityType::bond, -1}, {EntityType::cash, 1}},
       "Percentages must sum to 100% (1.0), got 2.0"},
      {{}, "Percentages must sum to 100% (1.0), got 0.0"},
  };
  for (const auto& [percentages, message] : failing) {
    try {
      // The braces matter: with parentheses this statement would declare a new variable called
      // percentages.
      EntityAllocation{percentages};
      ADD_FAILURE() << "no error for " << message;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

TEST(EntityAllocationTest, FromListsPairsInOrder) {
  // Stock appears twice and the later share replaces the earlier one while keeping its first
  // position. The result is 0.6 + 0.4 = 1; adding the shares up would give 1.3 and fail.
  const auto allocation =
      EntityAllocation::fromLists({EntityType::stock, EntityType::bond, EntityType::stock}, {0.3, 0.4, 0.6});
  EXPECT_EQ(allocation.percentages().keys(), (std::vector<EntityType>{EntityType::stock, EntityType::bond}));
  EXPECT_EQ(allocation.getPercentage(EntityType::stock), 0.6);
  EXPECT_EQ(allocation.getPercentage(EntityType::bond), 0.4);
  // A kind outside the allocation reads as a share of zero, not as an error.
  EXPECT_EQ(allocation.getPercentage(EntityType::cash), 0);

  try {
    // The shares themselves sum to 1, so only the differing lengths can cause the failure.
    EntityAllocation::fromLists({EntityType::stock}, {0.5, 0.5});
    ADD_FAILURE() << "no error";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Types and percentages lists must have the same length");
  }
}

TEST(InvestmentAccountJsonTest, AllocationMustBeAnObjectOfKnownKinds) {
  try {
    // A missing allocation counts as an empty one, so the error is about the sum and not about the
    // key.
    InvestmentAccount::fromJson(Json::parse(R"({"id":"a","name":"A","balance":1000})"));
    ADD_FAILURE() << "no error";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Percentages must sum to 100% (1.0), got 0.0");
  }
  // An array, a number, a text and a boolean: each is refused for its shape before any share is
  // read.
  for (const char* allocation : {R"([0.5, 0.5])", R"(1)", R"("stock")", R"(true)"}) {
    const Json json =
        Json::parse(std::string(R"({"id":"a","name":"A","balance":1000,"allocation":)") + allocation + "}");
    try {
      InvestmentAccount::fromJson(json);
      ADD_FAILURE() << "no error for " << allocation;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "map must be a JSON object.");
    }
  }
  // Inside a proper object the errors differ: an unknown kind is an ArgumentError, while a share
  // that is not a number is a TypeError.
  EXPECT_THROW(InvestmentAccount::fromJson(Json::parse(R"({"id":"a","name":"A","balance":1,"allocation":{"gold":1}})")),
               ArgumentError);
  EXPECT_THROW(
      InvestmentAccount::fromJson(Json::parse(R"({"id":"a","name":"A","balance":1,"allocation":{"stock":"1"}})")),
      TypeError);
}

TEST(InvestmentAccountJsonTest, HoldingsShareTheFrequencyRead) {
  // Only an exact frequency name is taken. A number, a name in the wrong case and null all fall
  // back to quarterly without an error.
  const std::pair<const char*, Frequency> cases[] = {
      {R"("weekly")", Frequency::weekly}, {R"(3)", Frequency::quarterly},       {R"("Weekly")", Frequency::quarterly},
      {R"(null)", Frequency::quarterly},  {R"("monthly")", Frequency::monthly},
  };
  for (const auto& [frequency, expected] : cases) {
    const auto account = InvestmentAccount::fromJson(
        Json::parse(std::string(R"({"id":"a","name":"A","balance":1000,"allocation":{"cash":0.2,"stock":0.8},)") +
                    R"("defaultFrequency":)" + frequency + "}"));
    ASSERT_EQ(account->entities.size(), 2u);
    // The cash holding follows the account's frequency too, unlike in an account built directly,
    // where cash defaults to monthly.
    for (const auto& entity : account->entities) EXPECT_EQ(entity->eventFrequency, expected) << frequency;
  }
  // Absent too: the cash holding is quarterly like the rest.
  const auto absent =
      InvestmentAccount::fromJson(Json::parse(R"({"id":"a","name":"A","balance":10,"allocation":{"cash":1}})"));
  EXPECT_EQ(absent->entities.at(0)->eventFrequency, Frequency::quarterly);
  EXPECT_EQ(absent->type, InvestmentAccountType::taxableInvestment);
  EXPECT_TRUE(absent->reinvestDividends);
  EXPECT_EQ(absent->costBasis(), std::nullopt);
  EXPECT_FALSE(cast<InvestmentSummaryAccount>(*absent).costBasisIsExplicit);

  // An unknown account type does not fail the read; it becomes a taxable investment account.
  EXPECT_EQ(InvestmentAccount::fromJson(
                Json::parse(R"({"id":"a","name":"A","type":"brokerage","balance":10,"allocation":{"cash":1}})"))
                ->type,
            InvestmentAccountType::taxableInvestment);
}

TEST(AccountJsonTest, TypeDefaultsForCashAccounts) {
  EXPECT_EQ(SavingAccount::fromJson(Json::parse(R"({"id":"c","name":"C","balance":1})")).type,
            InvestmentAccountType::cash);
  // An unknown type name falls back to cash just as a missing one does, where an investment
  // account falls back to taxable.
  EXPECT_EQ(SavingAccount::fromJson(Json::parse(R"({"id":"c","name":"C","type":"vault","balance":1})")).type,
            InvestmentAccountType::cash);
  // A known type is kept even when it is not cash, and the balance still becomes one cash holding.
  const auto roth = SavingAccount::fromJson(Json::parse(R"({"id":"c","name":"C","type":"rothIRA","balance":7})"));
  EXPECT_EQ(roth.type, InvestmentAccountType::rothIRA);
  expectHoldings(roth, {{"c_cash", "Cash", EntityType::cash, 7, Frequency::monthly}});
}

TEST(AccountJsonTest, ValuesOfTheWrongKindFailTheRead) {
  // The rows cover a balance that is missing, a text or null, a missing name, a numeric type and
  // owners that are not a list. An unknown type name is tolerated elsewhere, but a type that is
  // not a text is not.
  const char* cashCases[] = {
      R"({"id":"c","name":"C"})",
      R"({"id":"c","name":"C","balance":"250"})",
      R"({"id":"c","name":"C","balance":null})",
      R"({"id":"c","balance":1})",
      R"({"id":"c","name":"C","type":3,"balance":1})",
      R"({"id":"c","name":"C","balance":1,"owners":"u1"})",
  };
  for (const char* json : cashCases) {
    EXPECT_THROW(SavingAccount::fromJson(Json::parse(json)), TypeError) << json;
  }
  // Optional fields are tolerated when absent, not when mistyped: a text for a flag, 1 for a
  // boolean or false for a balance each stop the read.
  const char* investmentCases[] = {
      R"({"id":"a","name":"A","allocation":{"cash":1}})",
      R"({"id":"a","name":"A","balance":1,"allocation":{"cash":1},"reinvestDividends":"no"})",
      R"({"id":"a","name":"A","balance":1,"allocation":{"cash":1},"costBasisIsExplicit":1})",
      R"({"id":"a","name":"A","balance":1,"allocation":{"cash":1},"costBasis":"5"})",
      R"({"id":"a","name":"A","balance":1,"allocation":{"cash":1},"priorYearEndBalance":false})",
      R"({"id":"a","name":"A","balance":1,"allocation":{"cash":1},"owners":{"u":1}})",
      R"({"id":"a","name":"A","type":true,"balance":1,"allocation":{"cash":1}})",
  };
  for (const char* json : investmentCases) {
    EXPECT_THROW(InvestmentAccount::fromJson(Json::parse(json)), TypeError) << json;
  }
}

TEST(AccountJsonTest, OwnersAreWrittenOnlyWhenNamedAndReadInTextForm) {
  // With no owners the key is left out. The balance is given as the integer 250 but written as
  // 250.0, since it is held as a double.
  EXPECT_EQ(SavingAccount("c1", "Checking", 250).toCashAccountJson().dump(),
            R"({"id":"c1","name":"Checking","type":"cash","balance":250.0})");
  // The unset cost basis and prior-year balance are left out as well, while the frequency is
  // always worked out: monthly, from the cash holding.
  EXPECT_EQ(summary({{EntityType::cash, 1}}).toJson().dump(),
            R"({"id":"a","name":"Brokerage","type":"taxableInvestment","balance":1000.0,"reinvestDividends":true,)"
            R"("allocation":{"cash":1.0},"defaultFrequency":"monthly"})");

  const auto read =
      SavingAccount::fromJson(Json::parse(R"({"id":"c","name":"C","balance":1,"owners":["u1",7,true,1.5,null]})"));
  // Owners that are not texts are turned into text instead of being refused, so even null inside
  // the list becomes the owner "null".
  EXPECT_EQ(read.ownerIds, (std::vector<std::string>{"u1", "7", "true", "1.5", "null"}));
  // Null in place of the whole list means no owners, unlike null inside it.
  EXPECT_TRUE(
      SavingAccount::fromJson(Json::parse(R"({"id":"c","name":"C","balance":1,"owners":null})")).ownerIds.empty());
  EXPECT_EQ(InvestmentAccount::fromJson(
                Json::parse(R"({"id":"a","name":"A","balance":1,"allocation":{"cash":1},"owners":[2]})"))
                ->ownerIds,
            std::vector<std::string>{"2"});
}

TEST(AccountJsonTest, WriteReadWriteIsAFixedPoint) {
  const auto cash = SavingAccount::withType(InvestmentAccountType::cash, "c1", "Checking", {"u1", "u2"}, 250.5);
  const Json cashJson = cash.toCashAccountJson();
  EXPECT_EQ(cashJson.dump(), R"({"id":"c1","name":"Checking","type":"cash","balance":250.5,"owners":["u1","u2"]})");
  // Comparing dumped text checks the values and the key order in one go.
  EXPECT_EQ(SavingAccount::fromJson(cashJson).toCashAccountJson().dump(), cashJson.dump());

  // Fills every optional field. The cost basis of 0 matters most: it must be written as 0.0 and
  // read back as 0, not be mistaken for unset.
  const InvestmentSummaryAccount account(
      {.type = InvestmentAccountType::traditional401k,
       .allocation = EntityAllocation({{EntityType::stock, 0.6}, {EntityType::bond, 0.4}}),
       .id = "k1",
       .name = "401k",
       .ownerIds = {"u1"},
       .totalBalance = 1000,
       .costBasis = 0,
       .costBasisIsExplicit = true,
       .priorYearEndBalance = 950,
       .reinvestDividends = false});
  const Json written = account.toJson();
  // No frequency was given, so the quarterly one written here comes from the stock holding in
  // first place.
  EXPECT_EQ(written.dump(), R"({"id":"k1","name":"401k","type":"traditional401k","balance":1000.0,"costBasis":0.0,)"
                            R"("costBasisIsExplicit":true,"priorYearEndBalance":950.0,"reinvestDividends":false,)"
                            R"("allocation":{"stock":0.6,"bond":0.4},"defaultFrequency":"quarterly","owners":["u1"]})");
  const auto read = InvestmentAccount::fromJson(written);
  EXPECT_EQ(read->toJson().dump(), written.dump());
  EXPECT_EQ(read->costBasis(), 0);
  EXPECT_EQ(read->priorYearEndBalance, 950);
  // The JSON carries no holdings, only the shares. The read rebuilds them from the balance, and
  // the ids come out the same because the order of the shares is kept.
  expectHoldings(*read, {{"k1_stock_0", "Stock", EntityType::stock, 600, Frequency::quarterly},
                         {"k1_bond_1", "Bond", EntityType::bond, 400, Frequency::quarterly}});
}

TEST(InvestmentAccountMetaRegistryTest, RowsGiveTaxTreatmentAndDistributionCategory) {
  // One expected row: whether each sort of return is taxed, and the category for required
  // distributions, if there is one.
  struct Case {
    InvestmentAccountType type;
    bool capitalGain, dividend, interest;
    std::optional<std::string_view> rmdCategory;
  };
  // Cash is taxed on interest alone and the taxable account on all three. The other rows are
  // untaxed, and only the traditional ones have a distribution category.
  const Case cases[] = {
      {InvestmentAccountType::cash, false, false, true, std::nullopt},
      {InvestmentAccountType::rothIRA, false, false, false, std::nullopt},
      {InvestmentAccountType::traditionalIRA, false, false, false, "ira_tax_deferred"},
      {InvestmentAccountType::traditional401k, false, false, false, "employer_plan_tax_deferred"},
      {InvestmentAccountType::traditional403b, false, false, false, "employer_plan_tax_deferred"},
      {InvestmentAccountType::traditional457b, false, false, false, "employer_plan_tax_deferred"},
      {InvestmentAccountType::roth457b, false, false, false, std::nullopt},
      {InvestmentAccountType::taxableInvestment, true, true, true, std::nullopt},
      {InvestmentAccountType::healthSavingsAccount, false, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    const InvestmentAccountMeta& meta = InvestmentAccountMetaRegistry::getMeta(c.type);
    SCOPED_TRACE(textForm(c.type));
    EXPECT_EQ(meta.isCapitalGainTaxable, c.capitalGain);
    EXPECT_EQ(meta.isDividendTaxable, c.dividend);
    EXPECT_EQ(meta.isInterestTaxable, c.interest);
    EXPECT_EQ(meta.rmdCategory, c.rmdCategory);
  }
  // Walks every named account type by its number, so a registry row that is missing or out of
  // place shows up even for types the table above does not list.
  for (size_t i = 0; i < investmentAccountTypeNames.names.size(); ++i) {
    const auto type = static_cast<InvestmentAccountType>(i);
    EXPECT_EQ(InvestmentAccountMetaRegistry::getMeta(type).type, type) << textForm(type);
  }
  EXPECT_EQ(InvestmentAccountMetaRegistry::getMeta(InvestmentAccountType::educationSavings529).description,
            "Education savings plan with tax-free growth for qualified education expenses");
}

}  // namespace
}  // namespace kestrova::engine
