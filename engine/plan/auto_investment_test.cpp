/*
 * Checks when an automatic investment is scheduled, which incomes a percentage-based one applies
 * to, what JSON both kinds write, and what withDates carries into its copy. The helpers common,
 * percentage and income fill the fields a test does not care about, so each test states only the
 * values it varies. JSON is compared either as dumped text, which also fixes key order and number
 * form, or as a parsed value. The copies are checked through base-class pointers, because that is
 * how withDates hands them back.
 */
#include "engine/plan/auto_investment.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/state/casting.h"
#include "engine/state/income.h"

namespace kestrova::engine {
namespace {

// Leaves the dates and anchors unset, so a test that needs them sets them on the returned params
// before building the investment.
AutoInvestmentParams common(Frequency frequency = Frequency::monthly) {
  return {.id = "ai1",
          .name = "Index fund",
          .sourceCashEntityId = "checking",
          .targetInvestmentAccountId = "brokerage",
          .frequency = frequency};
}

// The rate is fixed at 0.1, which reappears in the expected JSON. Two empty lists give an
// investment without any income filter.
IncomePercentageAutoInvestment percentage(std::vector<std::string> ids, std::vector<IncomeType> types) {
  return IncomePercentageAutoInvestment(
      common(), {.incomePercentage = 0.1, .incomeSourceIds = std::move(ids), .incomeSourceTypes = std::move(types)});
}

// The id also serves as the name, since the tests tell incomes apart by id and type alone.
Income income(const char* id, IncomeType type) {
  return Income(IncomeParams{.flow = {.id = id, .name = id}, .type = type});
}

TEST(AutoInvestmentTest, ShouldSchedule) {
  EXPECT_TRUE(FixedAmountAutoInvestment(common(), {.amount = 100}).shouldSchedule());
  // An amount must be above zero to be scheduled: 0 and -5 are refused even though the frequency
  // is monthly.
  EXPECT_FALSE(FixedAmountAutoInvestment(common(), {.amount = 0}).shouldSchedule());
  EXPECT_FALSE(FixedAmountAutoInvestment(common(), {.amount = -5}).shouldSchedule());
  EXPECT_FALSE(FixedAmountAutoInvestment(common(Frequency::never), {.amount = 100}).shouldSchedule());
  // Unlike a fixed amount of 0, a percentage of 0 is still scheduled; for this kind the frequency
  // never is what turns scheduling off.
  EXPECT_TRUE(IncomePercentageAutoInvestment(common(Frequency::annual), {.incomePercentage = 0}).shouldSchedule());
  EXPECT_FALSE(IncomePercentageAutoInvestment(common(Frequency::never), {.incomePercentage = 0.5}).shouldSchedule());
}

// Each kind casts only to itself, also as the copy withDates makes.
TEST(AutoInvestmentTest, EachKindCastsToItselfOnly) {
  const auto fixed =
      std::make_shared<const FixedAmountAutoInvestment>(common(), FixedAmountAutoInvestment::Params{.amount = 100});
  const auto share = std::make_shared<const IncomePercentageAutoInvestment>(percentage({}, {}));
  // The list holds the original and its dated copy as base pointers, so the cast has to find the
  // kind from the object and not from the static type.
  for (const std::shared_ptr<const AutoInvestment>& investment :
       {std::shared_ptr<const AutoInvestment>(fixed), fixed->withDates(DateTime::utc(2030, 1, 1), std::nullopt)}) {
    EXPECT_NE(dynCast<FixedAmountAutoInvestment>(investment.get()), nullptr);
    EXPECT_EQ(dynCast<IncomePercentageAutoInvestment>(investment.get()), nullptr);
  }
  for (const std::shared_ptr<const AutoInvestment>& investment :
       {std::shared_ptr<const AutoInvestment>(share), share->withDates(DateTime::utc(2030, 1, 1), std::nullopt)}) {
    EXPECT_NE(dynCast<IncomePercentageAutoInvestment>(investment.get()), nullptr);
    EXPECT_EQ(dynCast<FixedAmountAutoInvestment>(investment.get()), nullptr);
  }
}

TEST(AutoInvestmentTest, AppliesToIncomeByIdThenTypeThenEverything) {
  // An id or a type is enough on its own: i2 matches through salary, i1 matches by id although it
  // is a pension, and i2 as a pension matches neither list.
  const auto byIdOrType = percentage({"i1"}, {IncomeType::salary});
  EXPECT_TRUE(byIdOrType.appliesToIncome(income("i2", IncomeType::salary)));
  EXPECT_TRUE(byIdOrType.appliesToIncome(income("i1", IncomeType::pension)));
  EXPECT_FALSE(byIdOrType.appliesToIncome(income("i2", IncomeType::pension)));

  // An empty type list does not mean every type once ids are given, so a salary with another id is
  // refused.
  const auto byId = percentage({"i1"}, {});
  EXPECT_FALSE(byId.appliesToIncome(income("i2", IncomeType::salary)));

  // Only when both lists are empty does the investment take any income.
  const auto everything = percentage({}, {});
  EXPECT_TRUE(everything.appliesToIncome(income("i9", IncomeType::alimony)));
}

TEST(AutoInvestmentTest, JsonOfFixedAmount) {
  AutoInvestmentParams params = common();
  params.startDate = DateTime::utc(2030, 1, 1);
  // This is half a millisecond before the epoch. The JSON carries whole milliseconds and expects
  // -1, where truncation toward zero would give 0.
  params.endDate = DateTime::fromMicrosecondsSinceEpoch(-500, true);
  params.startAnchor = DateAnchor{"u1", 2};
  const FixedAmountAutoInvestment plain(params, {.amount = 500});
  // The inflationAdjusted key is missing here because it is false, and the whole amount 500 is
  // still written as 500.0.
  EXPECT_EQ(plain.toJson().dump(),
            R"({"id":"ai1","name":"Index fund","strategy":"fixedAmount","sourceCashEntityId":"checking",)"
            R"("targetInvestmentAccountId":"brokerage","frequency":"monthly","startDate":1893456000000,"endDate":-1,)"
            R"("startAnchor":{"type":"retirement","userId":"u1","monthsOffset":2},"amount":500.0})");

  const FixedAmountAutoInvestment adjusted(
      common(Frequency::annual),
      {.amount = 1200, .inflationAdjusted = true, .inflationBaseDate = DateTime::utc(2025, 1, 1)});
  // Unset dates and anchors leave no key at all, not a null. The base date is written as epoch
  // milliseconds, 1735689600000 for the start of 2025 in UTC.
  EXPECT_EQ(adjusted.toJson().dump(),
            R"({"id":"ai1","name":"Index fund","strategy":"fixedAmount","sourceCashEntityId":"checking",)"
            R"("targetInvestmentAccountId":"brokerage","frequency":"annual","amount":1200.0,)"
            R"("inflationAdjusted":true,"inflationBaseDate":1735689600000})");
}

TEST(AutoInvestmentTest, JsonOfIncomePercentage) {
  // Empty filter lists are left out of the JSON as well.
  EXPECT_EQ(percentage({}, {}).toJson().dump(),
            R"({"id":"ai1","name":"Index fund","strategy":"incomePercentage","sourceCashEntityId":"checking",)"
            R"("targetInvestmentAccountId":"brokerage","frequency":"monthly","incomePercentage":0.1})");
  const Json json = percentage({"i1", "i2"}, {IncomeType::salary, IncomeType::rsuGrant}).toJson();
  EXPECT_EQ(json["incomeSourceIds"], Json({"i1", "i2"}));
  EXPECT_EQ(json["incomeSourceTypes"], Json({"salary", "rsuGrant"}));
}

TEST(AutoInvestmentTest, WithDatesKeepsTheKindAndEveryOtherField) {
  AutoInvestmentParams params = common();
  params.startDate = DateTime::utc(2030, 1, 1);
  params.startAnchor = DateAnchor{"u1", 0};
  // A negative offset and, above, a zero offset are both used, so that neither may be lost in the
  // copy.
  params.endAnchor = DateAnchor{"u2", -3};
  const IncomePercentageAutoInvestment::Params kindParams{.incomePercentage = 0.005,
                                                          .incomeSourceTypes = {IncomeType::pension}};
  const auto original = std::make_shared<const IncomePercentageAutoInvestment>(params, kindParams);

  const auto moved = original->withDates(DateTime::utc(2040, 7, 1), DateTime::utc(2050, 1, 1));
  // ASSERT ends the test here if the copy is null or of another kind, before moved is dereferenced
  // below.
  ASSERT_NE(dynamic_cast<const IncomePercentageAutoInvestment*>(moved.get()), nullptr);
  // The expected value differs from the original params in the two dates only, so equal JSON shows
  // that the anchors, the rate 0.005 and the income types came through.
  AutoInvestmentParams movedParams = params;
  movedParams.startDate = DateTime::utc(2040, 7, 1);
  movedParams.endDate = DateTime::utc(2050, 1, 1);
  EXPECT_EQ(moved->toJson(), IncomePercentageAutoInvestment(movedParams, kindParams).toJson());
  // Moving the dates must leave the original as it was, still starting in 2030 and without an end
  // date.
  EXPECT_EQ(original->startDate, DateTime::utc(2030, 1, 1));
  EXPECT_FALSE(original->endDate);

  const auto fixed = std::make_shared<const FixedAmountAutoInvestment>(
      common(), FixedAmountAutoInvestment::Params{.amount = 50, .inflationAdjusted = true});
  // The source has no dates, so passing none must give identical JSON, with inflationAdjusted
  // still true.
  const auto cleared = fixed->withDates(std::nullopt, std::nullopt);
  ASSERT_NE(dynamic_cast<const FixedAmountAutoInvestment*>(cleared.get()), nullptr);
  EXPECT_EQ(cleared->toJson(), fixed->toJson());
}

}  // namespace
}  // namespace kestrova::engine
