/*
 * Tests the indexing settings from the arithmetic of a single setting up to the JSON form of a
 * whole pack's settings. Expected amounts, error messages and dumped text are compared exactly, so
 * a change of wording or number format in the reader or writer shows up here.
 */
#include "engine/tax/rules/tax_rule_pack_future_projection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(TaxIndexedValueProjectionTest, ScalesAndRoundsToTheIncrement) {
  using Mode = TaxProjectionRoundingMode;
  // The product is counted in increments before rounding: 14625 / 50 is 292.5 steps, giving 293 or
  // 292 and so 14650 or 14600. 103000 x 1.03 is 106090, or 106.09 steps of 1000, cut to 106. 23500
  // x 1.05 is 24675, or 49.35 steps of 500, so both modes land on 49 and 24500.
  const struct {
    double amount, factor, increment;
    Mode mode;
    double expected;
  } cases[] = {
      // A factor of 1 still re-rounds an amount that is off the increment.
      {14625, 1, 50, Mode::nearest, 14650},
      {14625, 1, 50, Mode::down, 14600},
      {103000, 1.03, 1000, Mode::down, 106000},
      {23500, 1.05, 500, Mode::nearest, 24500},
      {23500, 1.05, 500, Mode::down, 24500},
      // Halves go away from zero.
      {-125, 1, 50, Mode::nearest, -150},
      // No increment: the product unrounded.
      {1000, 1.0375, 0, Mode::down, 1037.5},
  };
  for (const auto& c : cases) {
    // Aggregate initialization follows the order of the fields, so the increment has to come
    // before the mode.
    const TaxIndexedValueProjection setting{c.increment, c.mode};
    EXPECT_EQ(setting.scale(c.amount, c.factor), c.expected) << c.amount << " x " << c.factor << " by " << c.increment;
  }
}

TEST(TaxIndexedValueProjectionTest, ReadsTrueOrAnObject) {
  const auto fromText = [](const char* text) {
    return TaxIndexedValueProjection::fromJson(Json::parse(text), "future_year_projection.income_brackets");
  };
  const auto indexed = fromText("true");
  EXPECT_EQ(indexed.roundingIncrement, 0);
  EXPECT_EQ(indexed.roundingMode, TaxProjectionRoundingMode::nearest);

  // A mode without an increment rounds nothing, so it is written as true.
  const auto modeOnly = fromText(R"({"rounding_mode": "down"})");
  EXPECT_EQ(modeOnly.roundingIncrement, 0);
  EXPECT_EQ(modeOnly.roundingMode, TaxProjectionRoundingMode::down);
  EXPECT_EQ(modeOnly.toJson(), Json(true));

  // A null mode counts as absent and falls back to nearest, which is then written out. The integer
  // 50 is held as a double and therefore comes back as 50.0.
  const auto rounded = fromText(R"({"rounding_increment": 50, "rounding_mode": null})");
  EXPECT_EQ(rounded.toJson().dump(), R"({"rounding_increment":50.0,"rounding_mode":"nearest"})");
}

TEST(TaxIndexedValueProjectionTest, RejectsMalformedSettings) {
  // The first three values fail as a whole because they are neither true nor a map; the others are
  // maps that fail on one field.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {"false", "Expected map for future_year_projection.standard_deduction but got bool"},
      {"null", "Expected map for future_year_projection.standard_deduction but got null"},
      {"12", "Expected map for future_year_projection.standard_deduction but got int"},
      {R"({"rounding_increment": 0})", "future_year_projection.standard_deduction.rounding_increment must be positive"},
      {R"({"rounding_increment": "50"})",
       "future_year_projection.standard_deduction.rounding_increment must be positive"},
      {R"({"rounding_mode": "Down"})",
       "future_year_projection.standard_deduction.rounding_mode must be nearest or down"},
      {R"({"rounding_mode": 1})", "future_year_projection.standard_deduction.rounding_mode must be nearest or down"},
  };
  for (const auto& c : cases) {
    try {
      // Reading through the pack-level function puts the key into the path, so the messages are
      // checked with their full prefix.
      TaxRulePackFutureProjection::fromJson(Json{{"standard_deduction", Json::parse(c.json)}});
      // Reached only when nothing was thrown; without it, a malformed value that was accepted
      // would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(TaxRulePackFutureProjectionTest, RoundTripsEverySettingInCanonicalOrder) {
  // Written in canonical order; the reader does not care about the order of the file.
  const Json canonical = Json::parse(R"({
    "standard_deduction": {"rounding_increment": 50.0, "rounding_mode": "nearest"},
    "personal_exemption": true, "dependent_exemption": true,
    "income_brackets": {"rounding_increment": 25.0, "rounding_mode": "down"},
    "preferential_income_brackets": true, "amt_exemption_amounts": true,
    "amt_exemption_phaseout_thresholds": true, "amt_income_brackets": true,
    "qbi_taxable_income_thresholds": true, "irmaa_thresholds": true, "irmaa_surcharges": true,
    "retirement_contribution_limits": {"rounding_increment": 500.0, "rounding_mode": "down"}})");
  // Members are inserted from last to first, so `retirement_contribution_limits` goes in before
  // all others and `standard_deduction` goes in last.
  Json shuffled = Json::object();
  for (auto it = canonical.rbegin(); it != canonical.rend(); ++it) shuffled[it.key()] = it.value();
  const auto settings = TaxRulePackFutureProjection::fromJson(shuffled);
  // Equality holds because `canonical` is already in the writer's form, with both fields spelled
  // out wherever an increment is set and plain true elsewhere.
  EXPECT_EQ(settings.toJson(), canonical);

  // The value 1 would be refused for a known setting; under "other" it does no harm, since the
  // reader looks up only the keys of its table.
  const auto partial = TaxRulePackFutureProjection::fromJson(Json::parse(R"({"irmaa_thresholds": true, "other": 1})"));
  EXPECT_FALSE(partial.standardDeduction);
  EXPECT_TRUE(partial.irmaaThresholds);
  // Settings left unset are omitted from the output, not written as false or null, which the
  // reader would refuse.
  EXPECT_EQ(partial.toJson().dump(), R"({"irmaa_thresholds":true})");
}

}  // namespace
}  // namespace kestrova::engine
