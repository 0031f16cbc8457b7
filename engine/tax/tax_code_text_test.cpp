#include "engine/tax/tax_code_text.h"

#include <gtest/gtest.h>

namespace kestrova::engine {
namespace {

// Codes already in the normal form and codes that only normalize to it name the United States;
// nothing else does, however close.
TEST(TaxCodeTextTest, TheUnitedStatesIsUsOrUsaInAnyCaseWithBlanksAround) {
  struct Case {
    const char* code;
    bool unitedStates;
  };
  const Case cases[] = {
      {"US", true},
      {"USA", true},
      {"us", true},
      {" usa\t", true},
      {"Us ", true},
      {"\u00a0USA", true},
      {"U S", false},
      {"USAA", false},
      {"U", false},
      {"USA.", false},
      {"", false},
      {"CA", false},
      {"United States", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isUnitedStatesCode(c.code), c.unitedStates) << "'" << c.code << "'";
  }
}

}  // namespace
}  // namespace kestrova::engine
