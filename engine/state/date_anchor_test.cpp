/*
 * Pins down the JSON form of anchors, the exact error texts of the reader, and the month and date
 * helpers. The reader tests run tables of JSON literals through fromJson and print the failing
 * literal. Several expectations compare whole strings, so rewording a message or reordering keys
 * breaks them.
 */
#include "engine/state/date_anchor.h"

#include <unordered_set>

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(DateAnchorTest, WritesTheOffsetOnlyWhenNotZero) {
  // Comparing the dumped text also fixes the key order: type, userId, monthsOffset.
  EXPECT_EQ((RetirementAnchor{"u1"}).toJson().dump(), R"({"type":"retirement","userId":"u1"})");
  EXPECT_EQ((RetirementAnchor{"u1", -3}).toJson().dump(), R"({"type":"retirement","userId":"u1","monthsOffset":-3})");
}

// The offset 6.0 shows that a whole number written as a floating-point literal is accepted, and
// the null and missing offsets both read as 0.
TEST(DateAnchorTest, ReadsTrimmedIdAndWholeOffsets) {
  const struct {
    const char* json;
    int64_t offset;
  } cases[] = {
      {R"({"type": "retirement", "userId": "  u1 ", "monthsOffset": 6.0})", 6},
      {R"({"type": "retirement", "userId": "u1", "monthsOffset": -24})", -24},
      {R"({"type": "retirement", "userId": "u1", "monthsOffset": null})", 0},
      {R"({"type": "retirement", "userId": "u1"})", 0},
  };
  for (const auto& c : cases) {
    const auto anchor = DateAnchor::fromJson(Json::parse(c.json), "plan.incomes[0].startAnchor");
    EXPECT_EQ(anchor, (RetirementAnchor{"u1", c.offset})) << c.json;
    // Writing the anchor and reading it back must give an equal one, including the cases where
    // toJson drops a zero offset.
    EXPECT_EQ(DateAnchor::fromJson(anchor.toJson(), "p"), anchor);
  }
}

// Each case breaks one field and leaves those checked before it valid, so the message shows which
// check fired. "Retirement" fails because the type is compared case-sensitively, and 1e300 is
// whole but beyond int64.
TEST(DateAnchorTest, ReaderFailsWithThePathInTheMessage) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"userId": "u1"})", "a.startAnchor.type must be a string."},
      {R"({"type": 1, "userId": "u1"})", "a.startAnchor.type must be a string."},
      {R"({"type": "Retirement", "userId": "u1"})", "Unknown a.startAnchor.type \"Retirement\"."},
      {R"({"type": "retirement", "userId": "   "})", "a.startAnchor.userId must be a non-empty string."},
      {R"({"type": "retirement", "userId": 5})", "a.startAnchor.userId must be a non-empty string."},
      {R"({"type": "retirement", "userId": "u1", "monthsOffset": "6"})", "a.startAnchor.monthsOffset must be numeric."},
      {R"({"type": "retirement", "userId": "u1", "monthsOffset": 1.5})",
       "a.startAnchor.monthsOffset must be an integer."},
      {R"({"type": "retirement", "userId": "u1", "monthsOffset": 1e300})",
       "a.startAnchor.monthsOffset must be an integer."},
  };
  for (const auto& c : cases) {
    try {
      DateAnchor::fromJson(Json::parse(c.json), "a.startAnchor");
      // Without this line a case that throws nothing would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.json;
    }
  }
}

TEST(DateAnchorTest, EqualAnchorsHashAlike) {
  // Four entries go in and the repeated u1 with offset 0 collapses, which needs equal anchors to
  // share a hash; three remain.
  const std::unordered_set<DateAnchor> anchors{{"u1", 0}, {"u1", 0}, {"u1", 1}, {"u2", 0}};
  EXPECT_EQ(anchors.size(), 3u);
  EXPECT_NE((RetirementAnchor{"u1", 1}), (RetirementAnchor{"u1", 0}));
}

TEST(CalendarMonthTest, IndexAndStartRoundTrip) {
  EXPECT_EQ(calendarMonthIndex(2040, 1), 2040 * 12);
  // 2040 * 12 is 24480; one less is 24479, which is 2039 * 12 + 11, the December before.
  EXPECT_EQ(calendarMonthStart(calendarMonthIndex(2040, 1) - 1), DateTime::utc(2039, 12, 1));
  // 24480 + 14 is 24494, which is 2041 * 12 + 2, so month 3 of 2041.
  EXPECT_EQ(calendarMonthStart(calendarMonthIndex(2040, 1) + 14), DateTime::utc(2041, 3, 1));
  EXPECT_EQ(calendarMonthStart(0), DateTime::utc(0, 1, 1));
  EXPECT_EQ(calendarMonthStart(-1), DateTime::utc(-1, 12, 1));
  EXPECT_TRUE(calendarMonthStart(5).isUtc());
}

TEST(CalendarMonthTest, RefusesMonthsOutsideTheYear) {
  // 0 and 13 are the nearest values outside the accepted range on either side.
  for (int64_t month : {0, 13}) {
    try {
      calendarMonthIndex(2040, month);
      ADD_FAILURE() << month;
    } catch (const ArgumentError& error) {
      EXPECT_EQ(error.name(), "month");
      EXPECT_EQ(std::string(error.what()),
                "Invalid argument (month): must be between 1 and 12: " + std::to_string(month));
    }
  }
  // Twelve times a sixth of INT64_MAX is about twice the maximum, so the multiplication overflows
  // and the year is refused.
  EXPECT_THROW(calendarMonthIndex(INT64_MAX / 6, 1), ArgumentError);
}

TEST(DateTextTest, PadsMonthAndDayOnly) {
  EXPECT_EQ(dateText(DateTime::utc(2031, 7, 1)), "2031-07-01");
  // The time of day is dropped, not rounded up to the next day.
  EXPECT_EQ(dateText(DateTime::utc(2031, 12, 25, 23, 59)), "2031-12-25");
  // A three-digit year stays as it is, so these texts sort by date only among years with the same
  // number of digits.
  EXPECT_EQ(dateText(DateTime::utc(987, 1, 9)), "987-01-09");
}

}  // namespace
}  // namespace kestrova::engine
