/*
 * Checks trimming and ASCII-only case handling against small tables of inputs and expected
 * results.
 */
#include "engine/base/text.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

TEST(TextTest, TrimStripsUnicodeWhiteSpace) {
  struct Case {
    const char* input;
    const char* expected;
  };
  // The third row has multi-byte spaces on both sides, so trimming must step by whole characters;
  // in the blank row the forward pass consumes everything and the backward pass has nothing to do.
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\n a \r\n", "a"},
      {"\u00a0\u3000id\u2003\ufeff", "id"},
      {"\u00e9t\u00e9", "\u00e9t\u00e9"},  // letters outside ASCII are kept
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.input), c.expected) << c.input;
}

TEST(TextTest, UpperCasesAsciiLetters) {
  EXPECT_EQ(toUpperAscii("ny-nyc \u00e9"), "NY-NYC \u00e9");
}

TEST(TextTest, ComparesIgnoringTheCaseOfAsciiLettersOnly) {
  struct Case {
    const char* text;
    const char* other;
    bool equal;
  };
  const Case cases[] = {
      {"ny-nyc", "NY-NYC", true}, {"Ca", "cA", true},          {"", "", true}, {"CA", "C", false}, {"C", "CA", false},
      {"NY", "NJ", false},        {"\u00e9", "\u00c9", false},  // é and É differ: only ASCII letters are upper-cased
      {"[", "{", false},                                        // neighbours of the letters in ASCII
  };
  for (const Case& c : cases) {
    // Both forms are held to the same expected answer, so the direct comparison cannot drift from
    // the upper-casing it stands for.
    EXPECT_EQ(equalsIgnoringAsciiCase(c.text, c.other), c.equal) << c.text << " " << c.other;
    EXPECT_EQ(toUpperAscii(c.text) == toUpperAscii(c.other), c.equal) << c.text << " " << c.other;
  }
}

}  // namespace
}  // namespace kestrova::engine
