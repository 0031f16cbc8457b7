/*
 * Checks the rule-pack readers against small JSON documents written in place. Accepted input is
 * compared as typed values, while rejected input goes through expectFormatError, which compares
 * the whole message, so the wording and the path in it are fixed by these tests too. Similar
 * inputs are grouped in case tables and run in a loop. Where a writer exists, its output is
 * compared as JSON. The tests share no data and can run in any order.
 */
#include "engine/tax/rules/tax_rule_reading.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// Passes only when read throws a FormatError with exactly this message. A read that returns
// normally is recorded as a failure, and an exception of another type isn't caught here, so it
// leaves the helper and fails the running test.
void expectFormatError(const std::function<void()>& read, const std::string& message) {
  try {
    read();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const FormatError& error) {
    // As message is a std::string, the texts are compared by content and not by address.
    EXPECT_EQ(error.what(), message);
  }
}

TEST(TaxRuleReadingTest, EnsureMapNamesThePathAndTheValueType) {
  const Json object = Json::parse(R"({"a": 1})");
  // Comparing addresses shows that the result is the argument itself and not a copy.
  EXPECT_EQ(&ensureMap(object, "amt"), &object);

  // These are the JSON kinds other than an object that a document can hold, with whole and
  // fractional numbers named apart.
  const struct {
    const char* json;
    const char* type;
  } cases[] = {{"[1]", "list"},     {"3", "int"},     {"2.5", "double"},
               {"\"x\"", "String"}, {"true", "bool"}, {"null", "null"}};
  for (const auto& c : cases) {
    const Json value = Json::parse(c.json);
    expectFormatError([&] { ensureMap(value, "amt.exemption"); },
                      std::string("Expected map for amt.exemption but got ") + c.type);
  }
  // A null pointer is reported with the same word as a JSON null in the table above.
  expectFormatError([] { ensureMap(nullptr, "payroll"); }, "Expected map for payroll but got null");
}

TEST(TaxRuleReadingTest, ReadOptionalDoubleDefaultsToZeroAndRejectsNegativesAndNonNumbers) {
  // "text" holds a string that looks like a number, to show that the reader doesn't convert it.
  const Json object = Json::parse(R"({"zero": 0, "whole": 1500, "real": 12.5, "null": null,
      "negative": -1, "fraction": -0.25, "text": "5"})");
  // This call takes the null pointer branch and the next one the JSON null branch; both must give
  // 0.
  EXPECT_EQ(readOptionalDouble(nullptr, "p"), 0);
  EXPECT_EQ(readOptionalDouble(member(object, "null"), "p"), 0);
  EXPECT_EQ(readOptionalDouble(member(object, "zero"), "p"), 0);
  EXPECT_EQ(readOptionalDouble(member(object, "whole"), "p"), 1500);
  EXPECT_EQ(readOptionalDouble(member(object, "real"), "p"), 12.5);

  // The document says -1, but the message prints the value after its conversion to double, hence
  // -1.0.
  expectFormatError([&] { readOptionalDouble(member(object, "negative"), "senior_deduction.amount"); },
                    "senior_deduction.amount must be non-negative but was -1.0");
  expectFormatError([&] { readOptionalDouble(member(object, "fraction"), "x"); },
                    "x must be non-negative but was -0.25");
  expectFormatError([&] { readOptionalDouble(member(object, "text"), "senior_deduction.amount"); },
                    "Expected number for senior_deduction.amount but got String");
}

TEST(TaxRuleReadingTest, MemberTellsMissingFromNull) {
  const Json object = Json::parse(R"({"a": null})");
  // ASSERT stops the test here on failure, because the next line dereferences the pointer.
  ASSERT_NE(member(object, "a"), nullptr);
  EXPECT_TRUE(member(object, "a")->is_null());
  EXPECT_EQ(member(object, "b"), nullptr);
  // An array has no members, so the lookup gives nullptr and not an error.
  EXPECT_EQ(member(Json::array(), "a"), nullptr);
}

TEST(TaxRuleReadingTest, StatusAmountMapSkipsUnknownKeysAndLaterAliasWinsInItsFirstPlace) {
  // "married_joint" and "married_filing_jointly" name the same status: the first takes the first
  // place with 1, and the last overwrites that with 4 without moving it. "married_separately"
  // isn't known, so its text amount raises no error.
  const Json value = Json::parse(
      R"({"married_joint": 1, "hoh": 2, "married_separately": "ignored", "single": 3, "married_filing_jointly": 4})");
  const TaxStatusAmountMap map = parseStatusAmountMap(&value, "amt.exemption");

  ASSERT_EQ(map.keys(), (std::vector<TaxFilingStatus>{TaxFilingStatus::marriedFilingJointly,
                                                      TaxFilingStatus::headOfHousehold, TaxFilingStatus::single}));
  EXPECT_EQ(map.at(TaxFilingStatus::marriedFilingJointly), 4);
  EXPECT_EQ(statusAmountMapToJson(map),
            Json::parse(R"({"married_filing_jointly": 4.0, "head_of_household": 2.0, "single": 3.0})"));
}

TEST(TaxRuleReadingTest, StatusAmountMapErrors) {
  // Two of the cases have only unsupported keys and fail as an empty map does; "Single" is one of
  // them because of its capital. For a supported key the message repeats the key as written,
  // "hoh", and not its canonical form.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {"[]", "niit.thresholds must be a map"},
      {"null", "niit.thresholds must be a map"},
      {"{}", "niit.thresholds has no supported filing statuses"},
      {R"({"married_separately": 1})", "niit.thresholds has no supported filing statuses"},
      {R"({"Single": 1})", "niit.thresholds has no supported filing statuses"},
      {R"({"single": "200000"})", "niit.thresholds.single must be numeric"},
      {R"({"hoh": null})", "niit.thresholds.hoh must be numeric"},
  };
  for (const auto& c : cases) {
    const Json value = Json::parse(c.json);
    expectFormatError([&] { parseStatusAmountMap(&value, "niit.thresholds"); }, c.message);
  }
  expectFormatError([] { parseStatusAmountMap(nullptr, "niit.thresholds"); }, "niit.thresholds must be a map");
}

TEST(TaxRuleReadingTest, IntegerTextTakesASignAndDigitsOnly) {
  EXPECT_EQ(parseIntegerText("72"), 72);
  EXPECT_EQ(parseIntegerText("-3"), -3);
  EXPECT_EQ(parseIntegerText("+65"), 65);
  // Leading zeros don't switch the base; the digits are read as decimal.
  EXPECT_EQ(parseIntegerText("007"), 7);
  // The texts cover a missing number, a sign without digits, two signs, trailing characters and
  // spaces on either side. The last one is all digits but too large for int64_t.
  for (const char* text : {"", "+", "-", "+-5", "7.5", "7a", " 72", "72 ", "1e2", "99999999999999999999"}) {
    EXPECT_EQ(parseIntegerText(text), std::nullopt) << text;
  }
}

TEST(TaxRuleReadingTest, IntDoubleMapReadsAgesInDocumentOrder) {
  const Json value = Json::parse(R"({"73": 26.5, "72": 27.4, "120": 2})");
  const TaxIntDoubleMap map = parseIntDoubleMap(&value);
  // 73 comes before 72 in the text, so both the JSON object and the map must keep insertion order;
  // sorting either by key would break this.
  EXPECT_EQ(map.keys(), (std::vector<int64_t>{73, 72, 120}));
  EXPECT_EQ(map.at(72), 27.4);
  const Json empty = Json::object();
  // An object without entries is accepted here, whereas parseStatusAmountMap rejects one.
  EXPECT_TRUE(parseIntDoubleMap(&empty).empty());

  // The key is checked before its divisor: "72.5" and "age" fail as keys, while "72" passes and
  // then fails on its text divisor.
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {"[]", "rmd.uniform_lifetime_divisors must be a map"},
      {R"({"72.5": 27})", "rmd.uniform_lifetime_divisors contains non-integer key 72.5"},
      {R"({"age": 27})", "rmd.uniform_lifetime_divisors contains non-integer key age"},
      {R"({"72": "27.4"})", "rmd.uniform_lifetime_divisors.72 must be numeric"},
  };
  for (const auto& c : cases) {
    const Json bad = Json::parse(c.json);
    expectFormatError([&] { parseIntDoubleMap(&bad); }, c.message);
  }
  expectFormatError([] { parseIntDoubleMap(nullptr); }, "rmd.uniform_lifetime_divisors must be a map");
}

TEST(TaxRuleReadingTest, PhaseoutRangeIsEmptyOrTwoIncreasingNonNegativeAmounts) {
  EXPECT_EQ(parsePhaseoutRange(nullptr), std::nullopt);
  // A default-constructed Json is a null value, so this reaches the same result by another branch
  // than the null pointer above.
  const Json null;
  EXPECT_EQ(parsePhaseoutRange(&null), std::nullopt);
  const Json range = Json::parse("[0, 10000.5]");
  // Zero is allowed as the lower amount.
  EXPECT_EQ(parsePhaseoutRange(&range), (TaxPhaseoutRange{0, 10000.5}));
  EXPECT_EQ(phaseoutRangeToJson(TaxPhaseoutRange{77000, 87000}), Json::parse("[77000.0, 87000.0]"));
  EXPECT_EQ(phaseoutRangeToJson(std::nullopt), Json::array());
  const Json written = phaseoutRangeToJson(std::nullopt);
  EXPECT_EQ(parsePhaseoutRange(&written), std::nullopt) << "the empty range reads back";

  // In turn: one amount, equal amounts, a negative lower one, a decreasing pair, three amounts, a
  // text amount, an object and a bare number. They share one message because parsePhaseoutRange
  // folds its tests into a single flag.
  for (const char* json : {"[1000]", "[5000, 5000]", "[-1, 5000]", "[6000, 5000]", "[1, 2, 3]", R"(["1", 2])",
                           R"({"lower": 1, "upper": 2})", "5"}) {
    const Json bad = Json::parse(json);
    expectFormatError([&] { parsePhaseoutRange(&bad); },
                      "IRA phaseout must contain increasing nonnegative lower and upper amounts");
  }
}

TEST(TaxRuleReadingTest, IraPhaseoutsReadRangesPerStatus) {
  EXPECT_TRUE(parseIraPhaseouts(nullptr).empty());
  const Json value = Json::parse(R"({"single": [77000, 87000], "married_joint": null})");
  const TaxIraPhaseouts phaseouts = parseIraPhaseouts(&value);
  // The null range of "married_joint" still makes an entry, hence two.
  ASSERT_EQ(phaseouts.size(), 2u);
  EXPECT_EQ(phaseouts.at(TaxFilingStatus::single), (TaxPhaseoutRange{77000, 87000}));
  EXPECT_EQ(phaseouts.at(TaxFilingStatus::marriedFilingJointly), std::nullopt);

  // One unknown status fails the whole read even though "single" is valid, unlike in
  // parseStatusAmountMap, which skips such keys.
  const Json widow = Json::parse(R"({"single": [1, 2], "widow": [1, 2]})");
  expectFormatError([&] { parseIraPhaseouts(&widow); }, "Unknown IRA filing status");
  const Json equal = Json::parse(R"({"single": [5, 5]})");
  expectFormatError([&] { parseIraPhaseouts(&equal); },
                    "IRA phaseout must contain increasing nonnegative lower and upper amounts");
  // This message comes from ensureMap, with the path that parseIraPhaseouts passes to it.
  const Json list = Json::parse("[[1, 2]]");
  expectFormatError([&] { parseIraPhaseouts(&list); }, "Expected map for ira_deduction_phaseouts but got list");
}

TEST(TaxRuleReadingTest, StateRetirementPolicyIsOneOfThreeExactNames) {
  EXPECT_EQ(parseStateRetirementPolicy(nullptr), StateRetirementDeductionPolicy::none);
  const struct {
    const char* json;
    StateRetirementDeductionPolicy policy;
  } cases[] = {{"null", StateRetirementDeductionPolicy::none},
               {R"("none")", StateRetirementDeductionPolicy::none},
               {R"("payroll_only")", StateRetirementDeductionPolicy::payrollOnly},
               {R"("federal")", StateRetirementDeductionPolicy::federal}};
  for (const auto& c : cases) {
    const Json value = Json::parse(c.json);
    const StateRetirementDeductionPolicy policy = parseStateRetirementPolicy(&value);
    EXPECT_EQ(policy, c.policy) << c.json;
    // A null reads as the policy none but would be written as the text "none", so only the text
    // cases can be compared with what they came from.
    if (!value.is_null()) {
      EXPECT_EQ(Json(jsonName(policy)), value);
    }
  }
  // Names must match in full and in case: "payroll" is only the start of a valid name. Numbers and
  // booleans get the same message as unknown texts.
  for (const char* json : {R"("Federal")", R"("payroll")", R"("")", "1", "true"}) {
    const Json bad = Json::parse(json);
    expectFormatError([&] { parseStateRetirementPolicy(&bad); }, "Unsupported state retirement deduction policy");
  }
}

}  // namespace
}  // namespace kestrova::engine
