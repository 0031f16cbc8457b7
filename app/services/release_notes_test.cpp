/*
 * Checks the strict reader message by message, then what it keeps of valid releases, the cut at an
 * installed version, and the version parser on its own. The inputs are JSON texts put together
 * from fragments: release() builds one object, notesOf() wraps objects into a file, so a case can
 * spoil one field while the others stay valid. Since parsing ends at the first bad element, the
 * expected message also pins the path to it.
 */
#include "app/services/release_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "app/services/release_version.h"
#include "engine/base/errors.h"

namespace kestrova::app {
namespace {

// One release whose fields a case replaces one at a time.
std::string release(const std::string& version = R"("1.2.0")", const std::string& build = "3",
                    const std::string& date = R"("2024-06-01")",
                    const std::string& sections = R"([{"title": "New", "items": ["Plans"]}])",
                    const std::string& summary = R"("First")") {
  // The arguments go in as raw JSON, so a string has to bring its own quotes: 3 makes the build a
  // number, "3" in quotes makes it a string, which the reader refuses.
  return R"({"version": )" + version + R"(, "build": )" + build + R"(, "date": )" + date + R"(, "summary": )" +
         summary + R"(, "sections": )" + sections + "}";
}

// Takes any JSON text as an entry, not only objects: "7" gives a releases list holding the number
// 7.
std::string notesOf(const std::vector<std::string>& releases) {
  std::string list;
  for (const std::string& entry : releases) list += (list.empty() ? "" : ", ") + entry;
  return R"({"releases": [)" + list + "]}";
}

// The path has to count: "1.4" stands behind a valid release, so its message names releases[1]. A
// date written as the bare number 20240601 fails as text before its form matters, while 2023-02-29
// has the right form but names a day that 2023, no leap year, does not have.
TEST(ReleaseNotesTest, EachBadElementFailsTheFileWithItsPath) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The object with baseline "yes" has neither summary nor sections, so its expected message also
  // requires that their absence is not reported ahead of the bad baseline.
  const std::vector<Case> cases = {
      {"[1]", "Release notes must be a JSON object."},
      {R"({"releases": {}})", "Release notes need a \"releases\" list."},
      {R"({"other": []})", "Release notes need a \"releases\" list."},
      {notesOf({"7"}), "releases[0] must be an object."},
      {notesOf({release(R"("  ")")}), "releases[0].version must be non-empty text."},
      {notesOf({release(), release(R"("1.4")")}), "releases[1].version must be X.Y.Z, got \"1.4\"."},
      {notesOf({release(R"("1.4.x+2")")}), "releases[0].version must be X.Y.Z, got \"1.4.x+2\"."},
      {notesOf({release(R"("1.2.0")", "0")}), "releases[0].build must be a positive integer."},
      {notesOf({release(R"("1.2.0")", "3.0")}), "releases[0].build must be a positive integer."},
      {notesOf({release(R"("1.2.0")", "-2")}), "releases[0].build must be a positive integer."},
      {notesOf({release(R"("1.2.0")", R"("3")")}), "releases[0].build must be a positive integer."},
      {notesOf({release(R"("1.2.0")", "3", "20240601")}), "releases[0].date must be non-empty text."},
      {notesOf({release(R"("1.2.0")", "3", R"("2024-6-1")")}),
       "releases[0].date must be YYYY-MM-DD, got \"2024-6-1\"."},
      {notesOf({release(R"("1.2.0")", "3", R"("2023-02-29")")}),
       "releases[0].date must be YYYY-MM-DD, got \"2023-02-29\"."},
      {notesOf({release(R"("1.2.0")", "3", R"("2024-13-01")")}),
       "releases[0].date must be YYYY-MM-DD, got \"2024-13-01\"."},
      {notesOf({R"({"version": "1.0.0", "build": 1, "date": "2024-01-01", "baseline": "yes"})"}),
       "releases[0].baseline must be true or false."},
      {notesOf({release(R"("1.2.0")", "3", R"("2024-06-01")", "[]")}),
       "releases[0].sections must be a non-empty list."},
      {notesOf({release(R"("1.2.0")", "3", R"("2024-06-01")", R"([{"title": "A", "items": ["x"]}])", R"(" ")")}),
       "releases[0].summary must be non-empty text."},
      {notesOf({release(R"("1.2.0")", "3", R"("2024-06-01")", R"([{"title": "A", "items": ["x"]}, 4])")}),
       "releases[0].sections[1] must be an object."},
      {notesOf({release(R"("1.2.0")", "3", R"("2024-06-01")", R"([{"title": "A", "items": []}])")}),
       "releases[0].sections[0].items must be a non-empty list."},
      {notesOf({release(R"("1.2.0")", "3", R"("2024-06-01")", R"([{"title": "", "items": ["x"]}])")}),
       "releases[0].sections[0].title must be non-empty text."},
      {notesOf({release(R"("1.2.0")", "3", R"("2024-06-01")", R"([{"title": "A", "items": ["x", " \t"]}])")}),
       "releases[0].sections[0].items[1] must be non-empty text."},
  };
  for (const Case& testCase : cases) {
    // Names the JSON text in a failure, as all cases share the same assertion lines.
    SCOPED_TRACE(testCase.text);
    try {
      ReleaseNotes::parse(testCase.text);
      // Reached only when parse accepts the text; without it such a case would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const engine::FormatError& error) {
      EXPECT_EQ(std::string(error.what()), testCase.message);
    }
  }
  // The list is cut off, so this is no JSON at all. Only the error type is checked here, not the
  // message.
  EXPECT_THROW(ReleaseNotes::parse("{\"releases\": ["), engine::FormatError);
}

// The second release carries an unknown key, "extra", which must not fail the strict reader, and
// the third a null baseline, which reads as false just like the missing one of the first. The
// "+12" stays in the version text; the separate build number is required in the file but has no
// field in the entry.
TEST(ReleaseNotesTest, AnEntryReadsTrimmedWithItsUtcDayAndTheBuildDropped) {
  const ReleaseNotes notes = ReleaseNotes::parse(
      notesOf({release(R"(" 1.4.0+12 ")", "12", R"("2024-06-01")",
                       R"([{"title": " Fixes ", "items": [" One ", "Two"]}, {"title": "New", "items": ["Three"]}])",
                       R"("  Better  ")"),
               R"({"version": "1.5.0", "build": 1, "date": "2024-07-01", "baseline": true, "summary": "S",
           "sections": [{"title": "T", "items": ["I"]}], "extra": 1})",
               R"({"version": "1.6.0", "build": 1, "date": "2024-08-01", "baseline": null, "summary": "S",
           "sections": [{"title": "T", "items": ["I"]}]})"}));
  // Asserted rather than expected, because the indexing below would run past the end of a shorter
  // list.
  ASSERT_EQ(notes.entries.size(), 3U);
  const ReleaseEntry& first = notes.entries[0];
  EXPECT_EQ(first.version, "1.4.0+12");
  EXPECT_EQ(first.date, engine::DateTime::utc(2024, 6, 1));
  EXPECT_EQ(first.summary, "Better");
  ASSERT_EQ(first.sections.size(), 2U);
  EXPECT_EQ(first.sections[0].title, "Fixes");
  EXPECT_EQ(first.sections[0].items, (std::vector<std::string>{"One", "Two"}));
  EXPECT_FALSE(first.baseline);
  EXPECT_TRUE(notes.entries[1].baseline);
  EXPECT_FALSE(notes.entries[2].baseline);
}

// The versions are listed out of order on purpose, so a result that had been sorted would differ
// from one in file order.
TEST(ReleaseNotesTest, UpToKeepsReleasesAtOrBelowTheInstalledVersionInFileOrder) {
  std::vector<std::string> releases;
  for (const std::string version : {"1.0.0", "1.2.1", "1.2.0", "2.0.0", "1.1.9", "1.10.0"}) {
    releases.push_back(release("\"" + version + "\""));
  }
  const ReleaseNotes notes = ReleaseNotes::parse(notesOf(releases));
  auto versions = [](const std::vector<ReleaseEntry>& entries) {
    std::vector<std::string> texts;
    for (const ReleaseEntry& entry : entries) texts.push_back(entry.version);
    return texts;
  };
  // The "+5" does not count, so the limit is 1.2.0 and that release itself is kept. 1.2.1, 2.0.0
  // and 1.10.0 lie above it, and 1.1.9 stays behind 1.2.0 as in the file.
  EXPECT_EQ(versions(notes.upTo("1.2.0+5")), (std::vector<std::string>{"1.0.0", "1.2.0", "1.1.9"}));
  // 1.10.0 is left out because 10 is more than 9; compared as text it would sort below 1.9.0 and
  // slip in.
  EXPECT_EQ(versions(notes.upTo("1.9.0")), (std::vector<std::string>{"1.0.0", "1.2.1", "1.2.0", "1.1.9"}));
  EXPECT_EQ(versions(notes.upTo("dev-build")).size(), 6U);
}

// The blanks in " 1.4.0 +12" sit at both ends of the part before the plus, so trimming after the
// cut removes them.
TEST(ReleaseVersionTest, ParsesComparesAsNumbersAndNamesBadText) {
  EXPECT_EQ(ReleaseVersion::tryParse(" 1.4.0 +12"), (ReleaseVersion{1, 4, 0}));
  // Each text breaks another rule: too few or too many groups, a letter, an empty group, a sign,
  // trailing words, nothing at all, and a number of twenty digits that does not fit 64 bits.
  for (const char* bad : {"1.4", "1.4.0.1", "v1.4.0", "1..0", "1.4.-1", "1.4.0 beta", "", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(ReleaseVersion::tryParse(bad)) << bad;
  }
  EXPECT_LT((ReleaseVersion{1, 9, 0}), (ReleaseVersion{1, 10, 0}));
  // The minor numbers decide, 10 against 9, before the patch numbers 0 and 99 are looked at.
  EXPECT_EQ((ReleaseVersion{1, 10, 0}).compareTo({1, 9, 99}), 1);
  EXPECT_EQ((ReleaseVersion{2, 0, 0}).compareTo({2, 0, 0}), 0);
  EXPECT_EQ((ReleaseVersion{1, 10, 3}).toString(), "1.10.3");
  // Two equal versions must collapse into one element, which needs equal hashes as well as
  // equality.
  const std::unordered_set<ReleaseVersion> set{{1, 2, 3}, {1, 2, 3}, {3, 2, 1}};
  EXPECT_EQ(set.size(), 2U);
  try {
    ReleaseVersion::parse("1.4");
    ADD_FAILURE() << "no error";
  } catch (const engine::FormatError& error) {
    EXPECT_EQ(std::string(error.what()), "Expected an X.Y.Z version, got \"1.4\".");
  }
}

}  // namespace
}  // namespace kestrova::app
