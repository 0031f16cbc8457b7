#include "engine/base/json_document.h"

#include <gtest/gtest.h>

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
