#include "engine/runner/setup/tax_calculator_kind.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/tax/simple_flat_tax_calculator.h"
#include "engine/tax/us/us_calculator_test_support.h"
#include "engine/tax/us/us_tax_rule_pack_calculator.h"

namespace kestrova::engine {
namespace {

using namespace testing;

class CalculatorOfNeitherKind : public TaxCalculator {
 public:
  std::vector<EntityPtr> calculate(const DateTime&, const std::vector<EntityPtr>&) const override { return {}; }
};

// One kind asked of calculators of three types in turn, two of them of the rule-pack type: each
// answer is its own calculator's, so a kind kept from the type before, or a rule-pack calculator
// kept from the object before, shows.
TEST(TaxCalculatorKindTest, EachCalculatorIsToldByItsOwnType) {
  const UsCalculatorFixture packs(std::vector<Json>{federalPackJson(2030)});
  const std::shared_ptr<const UsTaxRulePackCalculator> first = packs.calculator(singleFilerContext(2030));
  const std::shared_ptr<const UsTaxRulePackCalculator> second = packs.calculator(singleFilerContext(2030));
  const CalculatorOfNeitherKind neither;
  const SimpleFlatTaxCalculator& flat = *SimpleFlatTaxCalculator::shared();
  struct Case {
    const char* name;
    const TaxCalculator* calculator;
    const UsTaxRulePackCalculator* rulePack;
    bool flat;
  };
  const Case cases[] = {
      {"flat", &flat, nullptr, true},
      {"rule pack", first.get(), first.get(), false},
      {"another rule pack", second.get(), second.get(), false},
      {"neither", &neither, nullptr, false},
      {"flat again", &flat, nullptr, true},
      {"the first rule pack after neither", first.get(), first.get(), false},
  };
  TaxCalculatorKind kind;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TaxCalculatorKind::Kind told = kind.of(*c.calculator);
    EXPECT_EQ(told.rulePack, c.rulePack);
    EXPECT_EQ(told.flat, c.flat);
  }
}

}  // namespace
}  // namespace kestrova::engine
