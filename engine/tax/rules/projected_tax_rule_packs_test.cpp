#include "engine/tax/rules/projected_tax_rule_packs.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/temp_rule_pack_folder.h"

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

std::string packText(int year, const std::string& region = "") {
  return R"({"country": "US", )" + (region.empty() ? std::string() : R"("region": ")" + region + R"(", )") +
         R"("jurisdiction_name": "J", "year": )" + std::to_string(year) + R"(, "kind": ")" +
         (region.empty() ? "federal" : "state") + R"(",
    "filing_statuses": {"single": {"income_brackets": [{"rate": 0.1}]}},
    "expense_descriptors": {"income_tax": {"label": "Income tax", "id_prefix": "income_tax"}},
    "niit": {"rate": 0.038, "thresholds_by_status": {"single": 200000}}})";
}

TEST(ProjectedTaxRulePacksTest, HandsOutItsOwnCopyOfEachPackOfTheRepository) {
  const TempRulePackFolder folder;
  folder.writeFile("us/federal/2024.json", packText(2024));
  folder.writeFile("us/federal/2025.json", packText(2025));
  folder.writeFile("us/state/ca/2025.json", packText(2025, "CA"));
  const TaxRulePackRepository repository(folder.path());
  ProjectedTaxRulePacks packs;
  struct Case {
    int64_t year;
    std::optional<std::string> region;
  };
  for (const Case& c : {Case{2024, std::nullopt}, Case{2025, std::nullopt}, Case{2031, std::nullopt}, Case{2025, "CA"},
                        Case{2030, "ca"}}) {
    const auto original = repository.getRulePack(c.year, c.region);
    const auto copy = packs.rulePack(repository, c.year, c.region, std::nullopt);
    EXPECT_EQ(copy->toJson(), original->toJson()) << c.year;
    EXPECT_NE(copy, original) << c.year;
    EXPECT_NE(copy->unindexed->niit, original->unindexed->niit) << c.year;
    EXPECT_EQ(packs.rulePack(repository, c.year, c.region, std::nullopt), copy) << "kept, " << c.year;
  }
  // Years without a file share the newest pack, and so its one copy.
  EXPECT_EQ(packs.rulePack(repository, 2040, std::nullopt, std::nullopt),
            packs.rulePack(repository, 2025, std::nullopt, std::nullopt));
  // A missing pack fails on every ask.
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_THROW(packs.rulePack(repository, 2025, std::string("NY"), std::nullopt), MissingTaxRulePackError);
  }
  // Another folder's packs come from its repository as they are.
  const TempRulePackFolder other;
  other.writeFile("us/federal/2025.json", packText(2025));
  const TaxRulePackRepository otherRepository(other.path());
  EXPECT_EQ(packs.rulePack(otherRepository, 2025, std::nullopt, std::nullopt), otherRepository.getRulePack(2025));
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
