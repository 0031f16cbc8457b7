/*
 * Pins down how a flow-stepping precision is read, checked, written and printed. Documents go in
 * through fromJson and come back out through toJson, so one round trip shows both the accepted
 * input and its normal form. Failures are matched on their exact text, which makes the wording
 * part of what must be kept when validation changes.
 */
#include "engine/plan/plan_execution_precision.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

TEST(PlanExecutionPrecisionTest, ReadsAndWritesTheJsonForm) {
  struct Case {
    const char* input;
    PlanExecutionPrecision expected;
    const char* written;
  };
  // Reading normalises: real mode discards a stray intervalMonths, so the 6 is gone from both the
  // object and the output, and 3.9 is cut to 3 before it is checked against 1, 3, 6 and 12.
  const Case cases[] = {
      {R"({"mode": "real"})", PlanExecutionPrecision::real(), R"({"mode":"real"})"},
      {R"({"mode": "real", "intervalMonths": 6})", PlanExecutionPrecision::real(), R"({"mode":"real"})"},
      {R"({"mode": "interval", "intervalMonths": 3})", PlanExecutionPrecision::interval(3),
       R"({"mode":"interval","intervalMonths":3})"},
      {R"({"mode": "interval", "intervalMonths": 3.9})", PlanExecutionPrecision::interval(3),
       R"({"mode":"interval","intervalMonths":3})"},
  };
  for (const auto& c : cases) {
    const auto precision = PlanExecutionPrecision::fromJson(Json::parse(c.input));
    EXPECT_EQ(precision, c.expected) << c.input;
    EXPECT_EQ(precision.toJson().dump(), c.written) << c.input;
  }
}

TEST(PlanExecutionPrecisionTest, RejectsBadDocumentsWithExactMessages) {
  struct Case {
    const char* input;
    const char* message;
  };
  // A missing interval is reported as 0. Mode names match by exact case, so "Interval" is unknown,
  // while a mode that is not text counts as missing.
  const Case cases[] = {
      {R"({"mode": "interval"})", "execution precision intervalMonths must be one of 1, 3, 6, 12, got 0"},
      {R"({"mode": "interval", "intervalMonths": 2})",
       "execution precision intervalMonths must be one of 1, 3, 6, 12, got 2"},
      {R"({"mode": "Interval"})", "Unknown execution precision mode: Interval"},
      {R"({"mode": 1})", "execution precision mode is required"},
      {R"({})", "execution precision mode is required"},
  };
  for (const auto& c : cases) {
    try {
      PlanExecutionPrecision::fromJson(Json::parse(c.input));
      ADD_FAILURE() << "no error for " << c.input;
    } catch (const ArgumentError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // The text "3" is not converted to a number. It raises a different error type, so it cannot sit
  // in the table above, whose handler takes ArgumentError.
  EXPECT_THROW(PlanExecutionPrecision::fromJson(Json::parse(R"({"mode": "interval", "intervalMonths": "3"})")),
               TypeError);
}

TEST(PlanExecutionPrecisionTest, ValidationUsesTheCallersLabel) {
  try {
    // Built directly, the empty interval prints as null, unlike the 0 reported when the same gap
    // is read from JSON.
    PlanExecutionPrecision{PlanExecutionPrecisionMode::interval, std::nullopt}.validate("executionPrecision");
    ADD_FAILURE();
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "executionPrecision intervalMonths must be one of 1, 3, 6, 12, got null");
  }
  // Writing validates first, so an interval of 5 throws instead of producing a document.
  EXPECT_THROW(PlanExecutionPrecision::interval(5).toJson(), ArgumentError);
}

TEST(PlanExecutionPrecisionTest, EqualityAndText) {
  EXPECT_EQ(PlanExecutionPrecision::interval(12), PlanExecutionPrecision::interval(12));
  EXPECT_NE(PlanExecutionPrecision::real(), PlanExecutionPrecision::interval(12));
  EXPECT_EQ(PlanExecutionPrecision::real().toString(), "PlanExecutionPrecision.real()");
  EXPECT_EQ(PlanExecutionPrecision::interval(6).toString(), "PlanExecutionPrecision.interval(intervalMonths: 6)");
}

}  // namespace
}  // namespace kestrova::engine
