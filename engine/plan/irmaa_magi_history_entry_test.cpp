/*
 * Drives the JSON reader and writer of the entry with tables of documents. The first test covers
 * accepted input and the round trip, the second the refusals and the order in which the fields are
 * checked.
 */
#include "engine/plan/irmaa_magi_history_entry.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

// The year is kept as an integer and the income as a double, so 2024.0 is written as 2024 and
// 150000 as 150000.0. Short status keys such as "hoh" come back in their long form.
TEST(IrmaaMagiHistoryEntryTest, ReadsAcceptedKeysAndWritesCanonicalOnes) {
  const struct {
    const char* json;
    const char* written;
  } cases[] = {
      {R"({"year": 2024.0, "magi": 150000, "filingStatus": "hoh"})",
       R"({"year":2024,"magi":150000.0,"filingStatus":"head_of_household"})"},
      {R"({"year": 2023, "magi": 0, "filingStatus": "married_joint"})",
       R"({"year":2023,"magi":0.0,"filingStatus":"married_filing_jointly"})"},
      {R"({"year": 2022, "magi": 98765.43, "filingStatus": "single"})",
       R"({"year":2022,"magi":98765.43,"filingStatus":"single"})"},
  };
  for (const auto& c : cases) {
    const auto entry = IrmaaMagiHistoryEntry::fromJson(Json::parse(c.json));
    EXPECT_EQ(entry.toJson().dump(), c.written) << c.json;
    // What the writer produces must read back to an equal entry, so the long status keys have to
    // be accepted too.
    EXPECT_EQ(IrmaaMagiHistoryEntry::fromJson(entry.toJson()), entry);
  }
  EXPECT_EQ(IrmaaMagiHistoryEntry::fromJson(Json::parse(R"({"year": 2024.0, "magi": 1, "filingStatus": "hoh"})")),
            (IrmaaMagiHistoryEntry{2024, 1.0, TaxFilingStatus::headOfHousehold}));
}

// The first row is wrong in all three fields and must report the year; the row with income -1 and
// status "x" must report the income. The year 1e300 is a whole number, so only the range check
// refuses it.
TEST(IrmaaMagiHistoryEntryTest, ReaderChecksYearThenMagiThenStatus) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"year": "2024", "magi": -1, "filingStatus": "x"})", "irmaaMagiHistory.year must be a whole year."},
      {R"({"year": 2024.5, "magi": 1, "filingStatus": "single"})", "irmaaMagiHistory.year must be a whole year."},
      {R"({"magi": 1, "filingStatus": "single"})", "irmaaMagiHistory.year must be a whole year."},
      {R"({"year": 1e300, "magi": 1, "filingStatus": "single"})", "irmaaMagiHistory.year must be a whole year."},
      {R"({"year": 2024, "magi": -1, "filingStatus": "x"})", "irmaaMagiHistory.magi must be finite and nonnegative."},
      {R"({"year": 2024, "magi": "1", "filingStatus": "single"})",
       "irmaaMagiHistory.magi must be finite and nonnegative."},
      {R"({"year": 2024, "magi": 1, "filingStatus": "Single"})", "irmaaMagiHistory.filingStatus is unsupported."},
      {R"({"year": 2024, "magi": 1, "filingStatus": 0})", "irmaaMagiHistory.filingStatus is unsupported."},
      {R"({"year": 2024, "magi": 1})", "irmaaMagiHistory.filingStatus is unsupported."},
  };
  for (const auto& c : cases) {
    try {
      IrmaaMagiHistoryEntry::fromJson(Json::parse(c.json));
      // Without this a document that is wrongly accepted would pass unnoticed, as the message is
      // compared only in the handler.
      ADD_FAILURE() << "no error for " << c.json;
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.json;
    }
  }
}

}  // namespace
}  // namespace kestrova::engine
