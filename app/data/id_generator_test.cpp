#include "app/data/id_generator.h"

#include <set>

#include <gtest/gtest.h>

namespace kestrova::app {
namespace {

TEST(IdGeneratorTest, IdsAreSixteenLowerCaseHexDigitsAndDiffer) {
  std::set<std::string> ids;
  std::set<char> digits;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = IdGenerator::generate();
    ASSERT_EQ(id.size(), 16u);
    for (const char c : id) {
      ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
      digits.insert(c);
    }
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 2000u);
  // Every digit appears, the leading zero of a byte below 16 included.
  EXPECT_EQ(digits.size(), 16u);
}

}  // namespace
}  // namespace kestrova::app
