/*
 * Checks the strict readers by the value they give or by their throwing, and the repairers by the
 * object they leave behind and the warnings they record. Warnings gather in a PlanDecodeContext in
 * call order, so the expected lists fix the order of the calls as well as the texts. Contexts are
 * local to a test or to one case, which keeps counts apart. The final test joins both kinds: a
 * strict reader throws inside parseListItems, which turns that into a warning and goes on.
 */
#include "engine/plan/decoder_field_readers.h"

#include <gtest/gtest.h>

namespace kestrova::engine::plandecode {
namespace {

using Warnings = std::vector<PlanDecodeWarning>;

TEST(DecoderFieldReadersTest, ParseDate) {
  const DateTime newYear = DateTime::utc(2025, 1, 1);
  const int64_t ms = newYear.millisecondsSinceEpoch();
  struct Case {
    Json value;
    DateTime expected;
  };
  // Cutting -2.9 gives -2, where rounding down would give -3. 10:00 at +02:00 is 08:00 UTC, while
  // the same text without a zone stays 10:00, and .123456 keeps 123 ms.
  const Case cases[] = {
      {ms, newYear},
      {static_cast<double>(ms) + 0.9, newYear},
      {-2.9, DateTime::fromMillisecondsSinceEpoch(-2, true)},
      {"2025-01-01", newYear},
      {"2025-01-01T10:00:00+02:00", DateTime::utc(2025, 1, 1, 8)},
      {"2025-01-01T10:00:00", DateTime::utc(2025, 1, 1, 10)},
      {"2025-01-01T10:00:00.123456", DateTime::utc(2025, 1, 1, 10, 0, 0, 123)},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDate(c.value), c.expected) << c.value.dump();
  // 8.64e15 + 1 is below 2^53, so a double holds it exactly and it is the size of the number that
  // is refused.
  for (const Json& bad : {Json(true), Json("2025/01/01"), Json::object(), Json(8.64e15 + 1), Json(nullptr)}) {
    EXPECT_ANY_THROW(parseDate(bad)) << bad.dump();
  }
}

TEST(DecoderFieldReadersTest, ParseFrequencyIsLenient) {
  struct Case {
    Json value;
    Frequency expected;
  };
  // Case, outer blanks and hyphens do not matter. The number 12 is not taken as a count per year:
  // like an unknown word, it gives monthly.
  const Case cases[] = {
      {" Yearly ", Frequency::annual},
      {"BI-WEEKLY", Frequency::biWeekly},
      {"semiAnnual", Frequency::semiAnnual},
      {"semi-monthly", Frequency::semiMonthly},
      {"NEVER", Frequency::never},
      {"fortnightly", Frequency::monthly},
      {12, Frequency::monthly},
      {"", Frequency::monthly},
      {"one-time", Frequency::monthly},
  };
  for (const auto& c : cases) EXPECT_EQ(parseFrequency(&c.value), c.expected) << c.value.dump();
}

TEST(DecoderFieldReadersTest, RepairersChangeOneKeyAndWarnOnce) {
  PlanDecodeContext context;
  // Nearly every value has the wrong type for the repairer that will get it; "name" and "missing"
  // are left out on purpose.
  Json object = {{"id", "x"},
                 {"frequency", " Yearly "},
                 {"amount", "12"},
                 {"rate", "a"},
                 {"flag", 1},
                 {"start", true},
                 {"note", 5},
                 {"list", 3},
                 {"anchor", {{"type", "other"}}}};
  defaultName(object, "p", context);
  defaultFrequency(object, "p", context);
  defaultFiniteNumber(object, "amount", "p", context);
  // An absent number becomes 0.0 silently, whereas the text "12" above is replaced by 0.0 with a
  // warning, not converted.
  defaultFiniteNumber(object, "missing", "p", context);
  dropInvalidOptionalNumber(object, "rate", "p", context);
  dropInvalidOptionalBool(object, "flag", "p", context);
  dropInvalidOptionalDate(object, "start", "p", context);
  dropInvalidOptionalString(object, "note", "p", context);
  dropInvalidOptionalList(object, "list", "p", context);
  dropInvalidOptionalAnchor(object, "anchor", "p", context);
  // The dump keeps insertion order: "amount" is repaired in place, while "name" and "missing" are
  // appended in call order. Dropped keys vanish instead of turning null, and a recognized
  // frequency keeps its spelling, blanks included.
  EXPECT_EQ(object.dump(), R"({"id":"x","frequency":" Yearly ","amount":0.0,"name":"x","missing":0.0})");
  // Ten calls give eight warnings, since the good frequency and the absent number are silent.
  EXPECT_EQ(context.warnings(), (Warnings{{"p.name", "Used the entry identifier as its name."},
                                          {"p.amount", "Used the default numeric value."},
                                          {"p.rate", "Ignored an invalid optional number."},
                                          {"p.flag", "Used the default boolean value."},
                                          {"p.start", "Ignored an invalid optional date."},
                                          {"p.note", "Ignored an invalid optional string."},
                                          {"p.list", "Ignored an invalid optional list."},
                                          {"p.anchor", "Ignored an invalid date anchor."}}));
}

TEST(DecoderFieldReadersTest, DefaultFrequencyAndName) {
  struct Case {
    Json object;
    const char* frequency;
    size_t warnings;
  };
  // An absent frequency is filled in silently, but an unreadable one costs a warning. "Weekly" is
  // recognized and so not rewritten in lower case.
  const Case cases[] = {
      {Json::object(), "monthly", 0},
      {{{"frequency", "fortnightly"}}, "monthly", 1},
      {{{"frequency", ""}}, "monthly", 1},
      {{{"frequency", "Weekly"}}, "Weekly", 0},
  };
  for (auto c : cases) {
    PlanDecodeContext context;
    defaultFrequency(c.object, "p", context);
    EXPECT_EQ(c.object["frequency"], c.frequency);
    EXPECT_EQ(context.warnings().size(), c.warnings);
  }
  PlanDecodeContext context;
  // A name that is present wins over the identifier, and trimming it counts as no repair.
  Json named = {{"id", "x"}, {"name", "  Rent "}};
  defaultName(named, "p", context);
  EXPECT_EQ(named["name"], "Rent");
  EXPECT_TRUE(context.warnings().empty());
}

TEST(DecoderFieldReadersTest, SanitizeStringListDropsBadEntries) {
  PlanDecodeContext context;
  // The blank text, the number and the null each cost one warning on the list's own path, without
  // an index; trimming " b " costs none.
  Json object = {{"ids", Json::array({"a", " b ", "", 3, nullptr})}, {"other", "x"}};
  sanitizeStringList(object, "ids", "p", context);
  sanitizeStringList(object, "other", "p", context);
  // A value that is not a list has its key removed, not replaced by [].
  EXPECT_EQ(object.dump(), R"({"ids":["a","b"]})");
  EXPECT_EQ(context.warnings(), (Warnings{{"p.ids", "Ignored an invalid list entry."},
                                          {"p.ids", "Ignored an invalid list entry."},
                                          {"p.ids", "Ignored an invalid list entry."},
                                          {"p.other", "Used an empty list."}}));
}

TEST(DecoderFieldReadersTest, ListReaderRecoversEachEntry) {
  PlanDecodeContext context;
  // The second entry reads well but repeats "a", so it fails on its identifier; "text" is no
  // object, so stringKeyedObject throws.
  const Json list = Json::array({{{"id", "a"}}, {{"id", "a"}}, "text"});
  const auto items = parseListItems<std::string>(
      &list, "plan.incomes", context,
      [](const Json& element, const std::string&) { return requiredIdentifier(stringKeyedObject(element), "id"); },
      [](const std::string& id) { return std::optional(id); });
  EXPECT_EQ(items, std::vector<std::string>{"a"});
  EXPECT_EQ(context.warnings(), (Warnings{{"plan.incomes[1].id", "Ignored a duplicate identifier."},
                                          {"plan.incomes[2]", "Ignored an invalid list entry."}}));

  PlanDecodeContext other;
  const Json notList = 5;
  // The reader is not called for a value that is not a list, so what it returns does not matter
  // here.
  EXPECT_TRUE(parseListItems<std::string>(&notList, "plan.expenses", other, [](const Json&, const std::string&) {
                return std::string();
              }).empty());
  EXPECT_EQ(other.warnings(), (Warnings{{"plan.expenses", "Ignored a non-list value."}}));
}

}  // namespace
}  // namespace kestrova::engine::plandecode
