#include "engine/base/json_read.h"

#include <cstdint>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine::jsonread {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Text cannot hold NaN or an infinity, but a document built in code can.
TEST(JsonReadTest, NumbersMustBeFinite) {
  struct Case {
    Json value;
    std::optional<double> read;  // none when refused
    const char* message;
  };
  const Case cases[] = {
      {Json(12.5), 12.5, nullptr},
      {Json(-3), -3.0, nullptr},
      {Json(1.7e308), 1.7e308, nullptr},
      {Json(infinity), std::nullopt, R"(Expected a finite number for "balance", got Infinity)"},
      {Json(-infinity), std::nullopt, R"(Expected a finite number for "balance", got -Infinity)"},
      {Json(nan), std::nullopt, R"(Expected a finite number for "balance", got NaN)"},
  };
  for (const auto& c : cases) {
    const Json object = {{"balance", c.value}};
    if (c.read) {
      EXPECT_EQ(requiredNumber(object, "balance"), *c.read) << c.value;
      EXPECT_EQ(optionalNumber(object, "balance"), c.read) << c.value;
      continue;
    }
    for (const auto& read :
         {+[](const Json& o) { requiredNumber(o, "balance"); }, +[](const Json& o) { optionalNumber(o, "balance"); }}) {
      try {
        read(object);
        ADD_FAILURE() << c.value << " was read";
      } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
  }
  EXPECT_TRUE(isFiniteNumber(Json(0)));
  EXPECT_FALSE(isFiniteNumber(Json(nan)));
  EXPECT_FALSE(isFiniteNumber(Json("1")));
}

TEST(JsonReadTest, WholeNumbersAreCutTowardZeroWithinTheInt64Range) {
  struct Case {
    Json value;
    std::optional<int64_t> read;  // none when refused
    const char* shown;            // the value as the message shows it
  };
  const Case cases[] = {
      {Json(360), 360, nullptr},
      {Json(2.9), 2, nullptr},
      {Json(-2.9), -2, nullptr},
      {Json(INT64_MAX), INT64_MAX, nullptr},
      {Json(INT64_MIN), INT64_MIN, nullptr},
      // -2^63 is a double as well; 2^63 is the first one beyond the range.
      {Json(-9223372036854775808.0), INT64_MIN, nullptr},
      {Json(9223372036854775808.0), std::nullopt, "9223372036854776000.0"},
      {Json(uint64_t{9223372036854775808U}), std::nullopt, "9223372036854775808"},
      {Json(1e300), std::nullopt, "1e+300"},
      {Json(-infinity), std::nullopt, "-Infinity"},
      {Json(nan), std::nullopt, "NaN"},
  };
  for (const auto& c : cases) {
    const Json object = {{"termMonths", c.value}};
    if (c.read) {
      EXPECT_EQ(toWholeNumber(c.value, "termMonths"), *c.read) << c.value;
      EXPECT_EQ(requiredWholeNumber(object, "termMonths"), *c.read) << c.value;
      EXPECT_EQ(optionalWholeNumber(object, "termMonths"), c.read) << c.value;
      continue;
    }
    try {
      optionalWholeNumber(object, "termMonths");
      ADD_FAILURE() << c.shown << " was read";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(),
                std::string(R"(Expected a whole number within the 64-bit range for "termMonths", got )") + c.shown);
    }
  }
  EXPECT_EQ(optionalWholeNumber(Json{{"termMonths", nullptr}}, "termMonths"), std::nullopt);
  EXPECT_THROW(optionalWholeNumber(Json{{"termMonths", "360"}}, "termMonths"), TypeError);
  EXPECT_THROW(requiredWholeNumber(Json::object(), "termMonths"), TypeError);
}

}  // namespace
}  // namespace kestrova::engine::jsonread
