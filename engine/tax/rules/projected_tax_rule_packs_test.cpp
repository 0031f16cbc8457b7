#include "engine/tax/rules/projected_tax_rule_packs.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace kestrova::engine {
namespace {

// One bracket boundary, indexed to the nearest 50.
std::shared_ptr<const TaxRulePack> packOf2025() {
  return std::make_shared<const TaxRulePack>(TaxRulePack::fromJson(Json::parse(R"({
    "country": "US", "jurisdiction_name": "United States", "year": 2025, "kind": "federal",
    "filing_statuses": {"single": {"income_brackets": [{"up_to": 10000, "rate": 0.1}, {"rate": 0.3}]}},
    "expense_descriptors": {"income_tax": {"label": "Federal income tax", "id_prefix": "federal_income_tax"}},
    "future_year_projection": {"income_brackets": {"rounding_increment": 50}}})")));
}

double firstBracketTop(const TaxRulePack& pack) {
  return *pack.ruleFor(TaxFilingStatus::single).incomeBrackets.front().upTo;
}

TEST(ProjectedTaxRulePacksTest, KeepsOneProjectionPerPackYearAndFactor) {
  ProjectedTaxRulePacks packs;
  const auto source = packOf2025();
  const auto first = packs.projected(source, 2027, 1.05);
  struct Case {
    int64_t year;
    double factor;
    bool same;
    double top;
  };
  for (const Case& c : {Case{2027, 1.05, true, 10500},   // 10000 x 1.05
                        Case{2028, 1.05, false, 10500},  // another year, same factor
                        Case{2027, 1.1, false, 11000},   // 11000.000000000002 to the nearest 50
                        Case{2027, 1.0501, false, 10500}}) {
    const auto projected = packs.projected(source, c.year, c.factor);
    EXPECT_EQ(projected == first, c.same) << c.year << " " << c.factor;
    EXPECT_EQ(projected->year, c.year);
    EXPECT_EQ(firstBracketTop(*projected), c.top) << c.year << " " << c.factor;
  }
  // Another pack of the same content is another source.
  EXPECT_NE(packs.projected(packOf2025(), 2027, 1.05), first);
}

TEST(ProjectedTaxRulePacksTest, ProjectsWithoutKeepingOnceFull) {
  ProjectedTaxRulePacks packs(1);
  const auto source = packOf2025();
  const auto kept = packs.projected(source, 2026, 1.02);
  const auto unkept = packs.projected(source, 2027, 1.04);
  EXPECT_NE(packs.projected(source, 2027, 1.04), unkept);
  EXPECT_EQ(firstBracketTop(*unkept), 10400);
  EXPECT_EQ(packs.projected(source, 2026, 1.02), kept);
}

TEST(ProjectedTaxRulePacksTest, ThreadsAskingAtOnceGetOneProjection) {
  ProjectedTaxRulePacks packs;
  const auto source = packOf2025();
  std::vector<std::shared_ptr<const TaxRulePack>> seen(4);
  {
    std::vector<std::jthread> threads;
    for (auto& result : seen) {
      threads.emplace_back([&] {
        for (int year = 2026; year < 2060; ++year) packs.projected(source, year, 1.03);
        result = packs.projected(source, 2040, 1.03);
      });
    }
  }
  for (const auto& result : seen) EXPECT_EQ(result, seen.front());
  EXPECT_EQ(firstBracketTop(*seen.front()), 10300);
}

}  // namespace
}  // namespace kestrova::engine
