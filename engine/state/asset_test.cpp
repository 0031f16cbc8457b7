/*
 * Checks how assets and debts derive their values, copy themselves and pass through JSON, along
 * with the date conversion they share and the asset metadata table. Small builders supply a
 * financed or unfinanced house and a credit card, and the tests change single fields of these
 * before constructing the entity. The JSON tests compare exact text, so key order and number
 * formatting are part of what is checked. Expected amounts follow from the builders' figures, so
 * changing a builder means recalculating them.
 */
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/state/asset.h"
#include "engine/state/basic_entity.h"
#include "engine/state/debt.h"
#include "engine/state/expense.h"
#include "engine/state/income.h"
#include "engine/state/state_json.h"

namespace kestrova::engine {
namespace {

// Stands in for the current date when JSON is read. It differs from the dates in the builders, so
// a field that fell back to it can be told from one that was read.
const DateTime readerDate = DateTime::utc(2030, 1, 15, 10, 30);

// The payment is the annuity P·r / (1 − (1 + r)^−n) for 350,000 over 360 months at 6.5 %
// (r = 0.065 / 12), 2,212.238, to the cent.
AssetLoanTerms mortgage() {
  // The balance is below the principal on purpose: equity computed from the wrong one would be
  // 150,000 instead of 200,000.
  return {.principal = 350'000,
          .currentBalance = 300'000,
          .annualInterestRate = 0.065,
          .termMonths = 360,
          .startDate = DateTime::utc(2020, 5, 1),
          .monthlyPayment = 2212.24};
}

// Leaves the loan balance, inflation adjusted value and event frequency unset, so the
// constructor's defaults apply unless a test sets them.
AssetParams house(std::optional<AssetLoanTerms> loan) {
  return {.id = "h1",
          .name = "Home",
          .assetType = AssetType::house,
          .purchaseDate = DateTime::utc(2020, 5, 1),
          .purchasePrice = 400'000,
          .currentValue = 500'000,
          .appreciationRate = 0.04,
          .loan = std::move(loan)};
}

TEST(AssetTest, ValueIsEquityAndFrequencyFollowsTheLoan) {
  struct Case {
    const char* label;
    std::optional<AssetLoanTerms> loan;
    std::optional<double> loanBalance;
    double value, balance;
    Frequency frequency;
  };
  // The last two rows separate the balance from the loan. A given balance replaces the loan's
  // 300,000, so 500,000 − 250,000 leaves 250,000. A balance without a loan still lowers the
  // equity, to 400,000, but the frequency stays quarterly because it depends on the loan being
  // present.
  const Case cases[] = {
      {"financed", mortgage(), std::nullopt, 200'000, 300'000, Frequency::monthly},
      {"owned outright", std::nullopt, std::nullopt, 500'000, 0, Frequency::quarterly},
      {"own balance", mortgage(), 250'000, 250'000, 250'000, Frequency::monthly},
      {"own balance, no loan", std::nullopt, 100'000, 400'000, 100'000, Frequency::quarterly},
  };
  for (const auto& c : cases) {
    AssetParams params = house(c.loan);
    params.loanBalance = c.loanBalance;
    const Asset asset(params);
    SCOPED_TRACE(c.label);
    EXPECT_EQ(asset.value, c.value);
    EXPECT_EQ(asset.loanBalance, c.balance);
    EXPECT_EQ(asset.inflationAdjustedValue, c.value);
    EXPECT_EQ(asset.eventFrequency, c.frequency);
    // The market value stays whole; the debt is taken off the entity value alone.
    EXPECT_EQ(asset.currentValue, 500'000);
  }

  // Explicit values win over the derived ones, even though this loan would give 200,000 and a
  // monthly frequency.
  AssetParams given = house(mortgage());
  given.inflationAdjustedValue = 1;
  given.eventFrequency = Frequency::annual;
  const Asset asset(given);
  EXPECT_EQ(asset.inflationAdjustedValue, 1);
  EXPECT_EQ(asset.eventFrequency, Frequency::annual);
}

TEST(AssetTest, CopyWithValueMovesTheMarketValueOnlyWithoutALoan) {
  const Asset owned(house(std::nullopt));
  const Asset ownedCopy = owned.copyWith({.value = 10});
  EXPECT_EQ(ownedCopy.currentValue, 10);
  EXPECT_EQ(ownedCopy.value, 10);
  EXPECT_EQ(ownedCopy.inflationAdjustedValue, 500'000);  // kept, not recomputed
  EXPECT_EQ(ownedCopy.eventFrequency, Frequency::quarterly);

  const Asset financed(house(mortgage()));
  // With a loan, value means equity, which can't be turned into a market value without deciding
  // what happens to the debt, so the 10 has no effect.
  const Asset financedCopy = financed.copyWith({.value = 10});
  EXPECT_EQ(financedCopy.currentValue, 500'000);
  EXPECT_EQ(financedCopy.value, 200'000);
  EXPECT_EQ(financedCopy.loanBalance, 300'000);

  // A given current value wins over a given value; the equity is recomputed from the balance.
  const Asset moved = financed.copyWith({.currentValue = 600'000, .value = 10, .loanBalance = 280'000});
  EXPECT_EQ(moved.currentValue, 600'000);
  EXPECT_EQ(moved.loanBalance, 280'000);
  EXPECT_EQ(moved.value, 320'000);
  // Still the equity from before the copy, 500,000 − 300,000, while the new equity is 600,000 −
  // 280,000 = 320,000.
  EXPECT_EQ(moved.inflationAdjustedValue, 200'000);
  // The patched balance lives on the asset; the loan terms still carry their currentBalance of
  // 300,000.
  EXPECT_EQ(moved.loan, mortgage());
  EXPECT_EQ(moved.appreciationRate, 0.04);
  EXPECT_EQ(moved.purchasePrice, 400'000);
  EXPECT_EQ(moved.meta(), (EntityMeta{EntityType::asset, "Asset: house"}));
}

TEST(AssetJsonTest, WritesKeysInOrderAndLoanBalanceOnlyWhenItDiffers) {
  AssetParams params = house(mortgage());
  params.loanBalance = 250'000;
  // Amounts held as double print with a decimal part, while termMonths and the dates are integers.
  // 1588291200000 is midnight UTC on 1 May 2020 in milliseconds since the epoch.
  EXPECT_EQ(Asset(params).toJson().dump(),
            R"({"id":"h1","name":"Home","type":"house","value":500000.0,"purchaseDate":1588291200000,)"
            R"("purchasePrice":400000.0,"appreciationRate":0.04,"loan":{"principal":350000.0,)"
            R"("currentBalance":300000.0,"annualInterestRate":0.065,"termMonths":360,"startDate":1588291200000,)"
            R"("monthlyPayment":2212.24},"loanBalance":250000.0})");

  // Leaving the key out loses nothing: on reading, the constructor takes the balance from the
  // loan's currentBalance again.
  const Asset sameBalance(house(mortgage()));
  const Json written = sameBalance.toJson();
  EXPECT_FALSE(written.contains("loanBalance"));
  const Asset read = Asset::fromJson(written, readerDate);
  EXPECT_EQ(read.loanBalance, 300'000);
  EXPECT_EQ(read.value, 200'000);

  AssetParams bare = house(std::nullopt);
  bare.appreciationRate = std::nullopt;
  bare.loanBalance = 5;  // not written without a loan
  EXPECT_EQ(Asset(bare).toJson().dump(),
            R"({"id":"h1","name":"Home","type":"house","value":500000.0,"purchaseDate":1588291200000,)"
            R"("purchasePrice":400000.0})");
}

TEST(AssetJsonTest, ReadsDefaultsAndPrefersCurrentValue) {
  // With both keys present currentValue wins, whatever their order or size.
  const Asset both = Asset::fromJson(Json::parse(R"({"id":"a","name":"A","currentValue":5,"value":9})"), readerDate);
  EXPECT_EQ(both.currentValue, 5);
  EXPECT_EQ(both.purchasePrice, 5);  // absent means the current value

  // An id and a name are enough to read an asset; the remaining fields take their defaults.
  const Asset minimal = Asset::fromJson(Json::parse(R"({"id":"a","name":"A"})"), readerDate);
  EXPECT_EQ(minimal.currentValue, 0);
  EXPECT_EQ(minimal.assetType, AssetType::other);
  EXPECT_EQ(minimal.purchaseDate, readerDate);
  EXPECT_EQ(minimal.appreciationRate, std::nullopt);
  EXPECT_EQ(minimal.loan, std::nullopt);
  EXPECT_EQ(minimal.eventFrequency, Frequency::quarterly);
  EXPECT_EQ(minimal.startDate, std::nullopt);

  // An unknown type name falls back to other instead of failing the read, unlike a type that is
  // not a string.
  EXPECT_EQ(Asset::fromJson(Json::parse(R"({"id":"a","name":"A","type":"castle"})"), readerDate).assetType,
            AssetType::other);
  EXPECT_EQ(Asset::fromJson(Json::parse(R"({"id":"a","name":"A","type":"art"})"), readerDate).assetType,
            AssetType::art);
}

TEST(AssetJsonTest, LoanIsReadOnlyFromAnObject) {
  // The loan balance is dropped together with the unusable loan, so the equity is the full 500,000
  // and not 250,000.
  const Asset numberLoan = Asset::fromJson(
      Json::parse(R"({"id":"a","name":"A","value":500000,"loan":300000,"loanBalance":250000})"), readerDate);
  EXPECT_EQ(numberLoan.loan, std::nullopt);
  EXPECT_EQ(numberLoan.loanBalance, 0);
  EXPECT_EQ(numberLoan.value, 500'000);
  EXPECT_EQ(numberLoan.eventFrequency, Frequency::quarterly);

  // The principal stands in for the absent balance, which makes the equity 500,000 − 300,000. The
  // fractional term loses its fraction instead of being rounded to 360.
  const Asset loan = Asset::fromJson(
      Json::parse(R"({"id":"a","name":"A","value":500000,"loan":{"principal":300000,"termMonths":359.9}})"),
      readerDate);
  ASSERT_TRUE(loan.loan.has_value());
  EXPECT_EQ(loan.loan->currentBalance, 300'000);  // absent means the principal
  EXPECT_EQ(loan.loan->annualInterestRate, 0);
  EXPECT_EQ(loan.loan->termMonths, 359);
  EXPECT_EQ(loan.loan->startDate, readerDate);
  EXPECT_EQ(loan.loan->monthlyPayment, std::nullopt);
  EXPECT_EQ(loan.value, 200'000);
  EXPECT_EQ(loan.eventFrequency, Frequency::monthly);

  // Truncation goes towards zero; rounding down would give -3.
  EXPECT_EQ(AssetLoanTerms::fromJson(Json::parse(R"({"termMonths":-2.7})"), readerDate).termMonths, -2);
  // An empty object is a valid loan with zero amounts that starts on the reader's date, so an
  // asset with such a loan still counts as financed.
  EXPECT_EQ(AssetLoanTerms::fromJson(Json::object(), readerDate), (AssetLoanTerms{.startDate = readerDate}));
}

TEST(StateDateJsonTest, ReadsMillisecondsAsLocalTimeAndIsoText) {
  // Parses a small document and reads its key d, so that each check below shows just the JSON and
  // the expected date.
  const auto read = [](const char* json) { return statejson::readDate(Json::parse(json), "d"); };
  EXPECT_EQ(read(R"({"d":1588291200123})"), DateTime::fromMillisecondsSinceEpoch(1'588'291'200'123, false));
  // Zero is a real date, the epoch, and must not be mistaken for an absent one.
  EXPECT_FALSE(read(R"({"d":0})")->isUtc());
  EXPECT_EQ(read(R"({"d":-1})"), DateTime::fromMillisecondsSinceEpoch(-1, false));
  EXPECT_EQ(read(R"({"d":"2020-05-01T00:00:00.000Z"})"), DateTime::utc(2020, 5, 1));
  // Text without a zone is taken as local time, whereas the trailing Z in the case above makes it
  // UTC.
  EXPECT_EQ(read(R"({"d":"2020-05-01"})"), DateTime::local(2020, 5, 1));
  // Any other kind counts as absent.
  for (const char* absent : {R"({})", R"({"d":null})", R"({"d":1.5e12})", R"({"d":true})", R"({"d":[1]})"}) {
    EXPECT_EQ(read(absent), std::nullopt) << absent;
  }
  // Text that can't be parsed throws; it is not treated as absent, so a mistyped date doesn't
  // silently become the reader's date.
  EXPECT_THROW(read(R"({"d":"next tuesday"})"), FormatError);
  // The largest signed 64-bit number is a valid integer but too far off for a date. The next case,
  // the largest unsigned one, doesn't even fit a signed integer. Both must end in RangeError, not
  // in a wrapped date.
  EXPECT_THROW(read(R"({"d":9223372036854775807})"), RangeError);
  EXPECT_THROW(read(R"({"d":18446744073709551615})"), RangeError);

  // Written as whole milliseconds towards the past.
  EXPECT_EQ(statejson::dateJson(DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 500)).dump(), "-1");
  // The 999 microseconds are dropped, not rounded up to 124 ms. In the case before, the date lies
  // half a millisecond ahead of the epoch, and rounding down gives -1 where truncation would give
  // 0.
  EXPECT_EQ(statejson::dateJson(DateTime::utc(2020, 5, 1, 0, 0, 0, 123, 999)).dump(), "1588291200123");

  const Asset asset = Asset::fromJson(
      Json::parse(R"({"id":"a","name":"A","purchaseDate":1588291200000,"loan":{"startDate":"2019-03-15T00:00:00Z"}})"),
      readerDate);
  // Milliseconds are read as local time, so the expected date is converted to local as well, while
  // the ISO text with a Z stays in UTC.
  EXPECT_EQ(asset.purchaseDate, DateTime::utc(2020, 5, 1).toLocal());
  EXPECT_EQ(asset.loan->startDate, DateTime::utc(2019, 3, 15));
}

TEST(AssetJsonTest, ValuesOfTheWrongKindFailTheRead) {
  // Covers required strings that are missing, null or of another kind, and optional fields of the
  // wrong kind. A textual currentValue fails even though a usable value stands beside it. The last
  // row needs its empty loan object, because loanBalance is not looked at without one.
  const char* cases[] = {
      R"({"name":"A"})",
      R"({"id":7,"name":"A"})",
      R"({"id":"a"})",
      R"({"id":"a","name":null})",
      R"({"id":"a","name":"A","type":5})",
      R"({"id":"a","name":"A","value":"9"})",
      R"({"id":"a","name":"A","currentValue":"5","value":9})",
      R"({"id":"a","name":"A","purchasePrice":true})",
      R"({"id":"a","name":"A","appreciationRate":"0.03"})",
      R"({"id":"a","name":"A","loan":{"principal":"1"}})",
      R"({"id":"a","name":"A","loan":{"termMonths":"360"}})",
      R"({"id":"a","name":"A","loan":{"monthlyPayment":[]}})",
      R"({"id":"a","name":"A","loan":{},"loanBalance":"1"})",
  };
  for (const char* json : cases) {
    EXPECT_THROW(Asset::fromJson(Json::parse(json), readerDate), TypeError) << json;
  }
}

TEST(DebtJsonTest, ReadsDefaults) {
  // A lone value of 1000 also fills the current balance and the original principal.
  const Debt debt = Debt::fromJson(Json::parse(R"({"id":"d","name":"Card","value":1000})"), readerDate);
  EXPECT_EQ(debt.value, 1000);
  EXPECT_EQ(debt.currentBalance, 1000);
  EXPECT_EQ(debt.originalPrincipal, 1000);
  EXPECT_EQ(debt.interestRate, 0);
  EXPECT_TRUE(debt.isFixedRate);
  EXPECT_EQ(debt.monthlyPayment, 0);
  EXPECT_EQ(debt.additionalFees, 0);
  EXPECT_EQ(debt.originationDate, readerDate);
  EXPECT_EQ(debt.expectedPayoffDate, std::nullopt);
  EXPECT_EQ(debt.debtType, DebtType::other);
  EXPECT_EQ(debt.eventFrequency, Frequency::monthly);
  EXPECT_EQ(debt.inflationAdjustedValue, 1000);
  EXPECT_EQ(debt.generatedFrom, nullptr);
  EXPECT_EQ(debt.startDate, std::nullopt);
  EXPECT_EQ(debt.endDate, std::nullopt);

  // The fallback works the other way round too: a lone balance of 400 supplies the value and the
  // principal. The unknown type name becomes other.
  const Debt balanceOnly =
      Debt::fromJson(Json::parse(R"({"id":"d","name":"Card","currentBalance":400,"type":"payday"})"), readerDate);
  EXPECT_EQ(balanceOnly.value, 400);
  EXPECT_EQ(balanceOnly.originalPrincipal, 400);
  EXPECT_EQ(balanceOnly.debtType, DebtType::other);
  EXPECT_EQ(Debt::fromJson(Json::parse(R"({"id":"d","name":"Card"})"), readerDate).currentBalance, 0);

  // Absent fields get defaults, but a present field of the wrong kind throws. That includes a type
  // given as an array, even if the name inside it is a known one.
  for (const char* json :
       {R"({"id":"d","name":"Card","isFixedRate":"yes"})", R"({"id":"d","name":"Card","interestRate":"0.2"})",
        R"({"id":"d","name":7})", R"({"id":"d","name":"Card","type":["mortgage"]})"}) {
    EXPECT_THROW(Debt::fromJson(Json::parse(json), readerDate), TypeError) << json;
  }
}

// Principal and balance differ, and the fixed-rate flag, fees and payoff date are set to something
// other than their defaults, so a field that is skipped or mixed up shows in the output.
DebtParams creditCard() {
  return {.id = "d1",
          .name = "Card",
          .value = 1500,
          .debtType = DebtType::creditCard,
          .originalPrincipal = 2000,
          .currentBalance = 1500,
          .interestRate = 0.19,
          .isFixedRate = false,
          .monthlyPayment = 60,
          .originationDate = DateTime::utc(2019, 3, 15),
          .expectedPayoffDate = DateTime::utc(2035, 1, 1),
          .additionalFees = 25};
}

TEST(DebtJsonTest, WritesKeysInOrderAndFeesOnlyWhenNotZero) {
  EXPECT_EQ(Debt(creditCard()).toJson().dump(),
            R"({"id":"d1","name":"Card","type":"creditCard","value":1500.0,"originalPrincipal":2000.0,)"
            R"("currentBalance":1500.0,"interestRate":0.19,"isFixedRate":false,"monthlyPayment":60.0,)"
            R"("originationDate":1552608000000,"expectedPayoffDate":2051222400000,"additionalFees":25.0})");

  // Zero fees and an absent payoff date both leave their keys out.
  DebtParams noFees = creditCard();
  noFees.additionalFees = 0;
  noFees.expectedPayoffDate = std::nullopt;
  const Json written = Debt(noFees).toJson();
  EXPECT_FALSE(written.contains("additionalFees"));
  EXPECT_FALSE(written.contains("expectedPayoffDate"));
  EXPECT_EQ(Debt(noFees).meta(), (EntityMeta{EntityType::debt, "Debt: creditCard"}));
}

TEST(StateJsonRoundTripTest, WriteReadWriteIsAFixedPoint) {
  // The four variants take the writer through its branches: a loan with its own balance, a loan
  // with a differing balance, no loan, and no appreciation rate.
  AssetParams ownBalance = house(mortgage());
  ownBalance.loanBalance = 250'000;
  AssetParams noRate = house(std::nullopt);
  noRate.appreciationRate = std::nullopt;
  // Half a millisecond before the epoch is written as -1. Reading that gives exactly -1 ms, which
  // is written as -1 again, so the lost microseconds don't make the date drift on further saves.
  noRate.purchaseDate = DateTime::utc(1969, 12, 31, 23, 59, 59, 999, 500);
  for (const AssetParams& params : {house(mortgage()), ownBalance, house(std::nullopt), noRate}) {
    const Json written = Asset(params).toJson();
    // The texts are compared, not the assets, because a date that went out as UTC comes back as
    // local time for the same instant.
    EXPECT_EQ(Asset::fromJson(written, readerDate).toJson().dump(), written.dump());
  }

  DebtParams noFees = creditCard();
  noFees.additionalFees = 0;
  for (const DebtParams& params : {creditCard(), noFees}) {
    const Json written = Debt(params).toJson();
    EXPECT_EQ(Debt::fromJson(written, readerDate).toJson().dump(), written.dump());
  }
}

TEST(DebtTest, CopyWithReplacesOnlyBaseFields) {
  const Debt debt(creditCard());
  // The balance and the inflation adjusted value stay at 1500 while the value moves to 1400; a
  // debt's copy does not bring them into line.
  const Debt copy = debt.copyWith({.value = 1400, .eventFrequency = Frequency::weekly});
  EXPECT_EQ(copy.value, 1400);
  EXPECT_EQ(copy.inflationAdjustedValue, 1500);
  EXPECT_EQ(copy.eventFrequency, Frequency::weekly);
  EXPECT_EQ(copy.currentBalance, 1500);
  EXPECT_EQ(copy.toJson()["originationDate"], debt.toJson()["originationDate"]);
}

// The type an entity keeps for a run's look-ups is the type of its own description.
TEST(EntityTypeTest, EachKindAnswersTheTypeOfItsMeta) {
  const Asset asset(house(std::nullopt));
  const Debt debt(creditCard());
  const Income income(IncomeParams{.flow = {.id = "i", .name = "Pay"}, .type = IncomeType::salary});
  const Expense expense(ExpenseParams{.flow = {.id = "e", .name = "Rent"}, .type = ExpenseType::rent});
  const BasicEntity stock = BasicEntity::stock("s", "Fund", 10, Frequency::monthly);
  // The rows hold references, so the entities above are named locals that outlive the loop.
  const struct {
    const Entity& entity;
    EntityType type;
  } cases[] = {{asset, EntityType::asset},
               {debt, EntityType::debt},
               {income, EntityType::income},
               {expense, EntityType::expense},
               {stock, EntityType::stock}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entity.id);
    EXPECT_EQ(c.entity.entityType(), c.type);
    // The stored type and the one from meta() come from separate places, so a class that changes
    // just one of them fails here.
    EXPECT_EQ(c.entity.entityType(), c.entity.meta().type);
  }
}

TEST(AssetMetaRegistryTest, RowsGiveDefaultGrowth) {
  struct Case {
    AssetType type;
    const char* description;
    std::optional<double> appreciation, depreciation;
  };
  // Each row has either an appreciation or a depreciation rate, with the other absent.
  // Depreciation is a positive fraction: 0.15 stands for a loss of 15 %.
  const Case cases[] = {
      {AssetType::house, "Residential or commercial property", 0.03, std::nullopt},
      {AssetType::vehicle, "Automobiles, boats, or other vehicles", std::nullopt, 0.15},
      {AssetType::jewelry, "Precious metals, gemstones, and luxury items", 0.02, std::nullopt},
      {AssetType::art, "Paintings, sculptures, and other collectible art", 0.05, std::nullopt},
      {AssetType::other, "Miscellaneous physical assets", std::nullopt, 0.1},
  };
  for (const auto& c : cases) {
    const AssetMeta& meta = AssetMetaRegistry::getMeta(c.type);
    // The row's own type is checked as well, so a look-up that lands on a neighbouring row is
    // caught.
    EXPECT_EQ(meta.type, c.type);
    EXPECT_EQ(meta.description, c.description);
    EXPECT_EQ(meta.defaultAppreciationRate, c.appreciation) << c.description;
    EXPECT_EQ(meta.defaultDepreciationRate, c.depreciation) << c.description;
  }
}

}  // namespace
}  // namespace kestrova::engine
