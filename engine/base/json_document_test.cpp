#include "engine/base/json_document.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/json_document_test_support.h"

namespace kestrova::engine {
namespace {

using testing::nestedArrays;
using testing::nestedArraysText;
using testing::runOnWorkerStack;

std::string nestedObjectsText(std::size_t levels) {
  std::string text;
  for (std::size_t level = 0; level < levels; ++level) text += R"({"a":)";
  text += "1";
  return text + std::string(levels, '}');
}

TEST(JsonDocumentTest, ParsesDocumentsUpToTheNestingLimit) {
  struct Case {
    std::string label;
    std::string text;
    std::size_t nesting;
  };
  const Case cases[] = {
      {"scalar", "42", 0},
      {"empty array", "[]", 1},
      {"arrays at the limit", nestedArraysText(512, "1"), 512},
      {"objects at the limit", nestedObjectsText(512), 512},
      {"mixed at the limit", "{\"x\":" + nestedArraysText(511) + "}", 512},
  };
  for (const auto& c : cases) {
    const Json document = parseJsonDocument(c.text);
    EXPECT_EQ(jsonNesting(document), c.nesting) << c.label;
    EXPECT_EQ(document.dump(), c.text) << c.label;
  }
}

TEST(JsonDocumentTest, RefusesWhatIsNotAWellFormedDocument) {
  struct Case {
    std::string label;
    std::string text;
    std::string message;
  };
  const std::string tooDeep = "JSON nested deeper than 512 levels";
  const Case cases[] = {
      {"arrays one level too deep", nestedArraysText(513), tooDeep},
      {"objects one level too deep", nestedObjectsText(513), tooDeep},
      {"arrays too deep inside an object", "{\"a\":" + nestedArraysText(512) + "}", tooDeep},
      {"far too deep and unclosed", std::string(100'000, '['), tooDeep},
      {"a number no double holds", "[1, 1e999]", "JSON number out of range"},
      {"a negative one", "-1e400", "JSON number out of range"},
      {"unclosed", R"({"a": 1)", "Invalid JSON at byte 8"},
      {"not JSON", "plan", "Invalid JSON at byte 1"},
      {"empty", "", "Invalid JSON at byte 1"},
  };
  for (const auto& c : cases) {
    try {
      parseJsonDocument(c.text);
      ADD_FAILURE() << c.label << " was read";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), c.message) << c.label;
    }
  }
}

// `read` holds the same values as `expected`, of the same kinds (an unsigned number stays
// unsigned, -0.0 keeps its sign), with the keys in the same order.
void expectSameDocument(const Json& read, const Json& expected, const std::string& label) {
  EXPECT_EQ(read.dump(), expected.dump()) << label;
  std::vector<std::pair<const Json*, const Json*>> pending{{&read, &expected}};
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    ASSERT_EQ(left->type(), right->type()) << label << " at " << right->dump();
    if (!left->is_structured()) continue;
    ASSERT_EQ(left->size(), right->size()) << label;
    for (auto l = left->begin(), r = right->begin(); l != left->end(); ++l, ++r) pending.emplace_back(&*l, &*r);
  }
}

// The members "k0": 0, "k1": 1, ... of an object, without its braces.
std::string numberedMembers(int count) {
  std::string text;
  for (int at = 0; at < count; ++at) text += fmt::format(R"({}"k{}":{})", at == 0 ? "" : ",", at, at);
  return text;
}

// The library's own reader is the reference for every document within the nesting limit: what
// callers read (key order, the kinds of numbers, how a repeated key resolves) stays as it was.
TEST(JsonDocumentTest, ReadsDocumentsAsTheLibrarysOwnReaderDoes) {
  struct Case {
    std::string label;
    std::string text;
  };
  const Case cases[] = {
      {"keys in written order", R"({"b": 1, "a": 2, "c": {"z": [], "y": {}}})"},
      {"a repeated key keeps its first place and its last value", R"({"a": 1, "b": 2, "a": 3})"},
      {"a repeated key replaces a container", R"({"a": {"x": [1]}, "b": 0, "a": [2, {"y": 3}]})"},
      {"a repeated key spelled with an escape", R"({"a": 1, "\u0061": 2})"},
      {"repeats in a large object", "{" + numberedMembers(40) + R"(,"k3":"again","k39":null,"k40":[]})"},
      {"repeats as an object outgrows a scan", "{" + numberedMembers(15) + R"(,"k0":"a","k15":1,"k1":"b","k15":2})"},
      {"repeats in nested objects", R"([{"a": 1, "a": {"a": 2, "a": 3}}, {"a": 4}])"},
      {"integers", "[0, -0, 1, -1, 9223372036854775807, -9223372036854775808, 18446744073709551615]"},
      {"integers beyond 64 bits", "[18446744073709551616, -9223372036854775809, 123456789012345678901234567890]"},
      {"fractions and exponents", "[1.5, -0.0, 0.1, 1E2, 1e-7, 1.7976931348623157e308, 5e-324, 1e-400]"},
      {"unicode escapes", R"(["\u00e9", "\ud83d\ude00", "\u0000", "\"\\\/\b\f\n\r\t"])"},
      {"raw UTF-8", "{\"caf\xC3\xA9\": \"\xF0\x9F\x98\x80\"}"},
      {"a text alone", R"( "text" )"},
      {"a literal alone", "null"},
      {"empty containers", R"([[], {}, [{}], {"a": []}])"},
      {"an array of objects", R"([{}, {"a": [{}]}, {"b": {}}, {}])"},
      {"objects at the limit", nestedObjectsText(512)},
      {"arrays at the limit around repeats", nestedArraysText(511, R"({"a": 1, "a": 2})")},
  };
  for (const auto& c : cases) expectSameDocument(parseJsonDocument(c.text), Json::parse(c.text), c.label);
}

// Malformed text is refused at the byte where the library's own reader stops.
TEST(JsonDocumentTest, RefusesMalformedTextAtTheLibrarysByte) {
  const std::string cases[] = {
      R"({"a": 1,})", "[1, 2",      R"({"a" 1})",   R"({"a": tru})",
      "[-]",          "01",         "[1] x",        R"(["\ud800"])",
      "[\"\xFF\"]",   "[\"a\nb\"]", R"({"a": 1}})", "{\"a\": [" + std::string(1000, ' ') + "}",
  };
  for (const auto& text : cases) {
    std::size_t byte = 0;
    try {
      [[maybe_unused]] const Json read = Json::parse(text);
      ADD_FAILURE() << text << " is JSON to the library";
    } catch (const Json::parse_error& error) {
      byte = error.byte;
    }
    try {
      parseJsonDocument(text);
      ADD_FAILURE() << text << " was read";
    } catch (const FormatError& error) {
      EXPECT_EQ(error.what(), "Invalid JSON at byte " + std::to_string(byte)) << text;
    }
  }
}

// A reader thread may have a small stack: a document at the limit is parsed, copied, dumped,
// compared and destroyed on it, and one far too deep is refused, not followed.
TEST(JsonDocumentTest, DeepDocumentsFitAWorkerSizedStack) {
  runOnWorkerStack([] {
    const Json document = parseJsonDocument(nestedArraysText(510, R"({"a":[]})"));
    const Json copy = document;
    EXPECT_EQ(copy, document);
    EXPECT_EQ(jsonNesting(parseJsonDocument(copy.dump())), 512U);
    EXPECT_THROW(parseJsonDocument(nestedArraysText(1'000'000)), FormatError);
  });
}

TEST(JsonDocumentTest, MeasuresAndChecksValuesBuiltInCode) {
  runOnWorkerStack([] {
    const Json deep = nestedArrays(200'000);
    EXPECT_EQ(jsonNesting(deep), 200'000U);
    EXPECT_THROW(requireJsonNestingWithinLimit(deep), FormatError);
  });
  EXPECT_NO_THROW(requireJsonNestingWithinLimit(nestedArrays(512)));
  EXPECT_EQ(jsonNesting(Json::parse(R"({"a": [1, {"b": []}], "c": {}})")), 4U);
}

TEST(JsonDocumentTest, CuttingKeepsEverythingWithinTheLimit) {
  runOnWorkerStack([] {
    Json document = Json::object();
    document["id"] = "p1";
    document["list"] = Json::array({1, "two", nullptr});
    // Last: growing an ordered object copies the values already in it, and a copy recurses.
    document["deep"] = nestedArrays(100'000);
    const Json cut = cutJsonNesting(document);

    EXPECT_EQ(jsonNesting(cut), 512U);
    EXPECT_EQ(cut["id"], "p1");
    EXPECT_EQ(cut["list"], document["list"]);
    // The document is level 1, so "deep" keeps 511 levels and its innermost array holds null.
    const Json* innermost = &cut["deep"];
    for (std::size_t level = 2; level < 512; ++level) innermost = &innermost->front();
    EXPECT_EQ(*innermost, Json::array({nullptr}));
  });
  const Json withinLimit = Json::parse(R"({"a": [1, {"b": [true, null, 2.5]}], "c": {}, "d": "x"})");
  EXPECT_EQ(cutJsonNesting(withinLimit), withinLimit);
  EXPECT_EQ(cutJsonNesting(nestedArrays(512)), nestedArrays(512));
}

}  // namespace
}  // namespace kestrova::engine
