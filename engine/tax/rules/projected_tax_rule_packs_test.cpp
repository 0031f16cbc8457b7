#include "engine/tax/rules/projected_tax_rule_packs.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/errors.h"
#include "engine/tax/tax_configuration_error.h"
#include "engine/tax/temp_rule_pack_folder.h"

namespace kestrova::engine {
namespace {

// A 2025 federal pack with one bracket boundary at `top`, indexed to the nearest 50.
std::string indexedPackText(int top) {
  return R"({"country": "US", "jurisdiction_name": "United States", "year": 2025, "kind": "federal",
    "filing_statuses": {"single": {"income_brackets": [{"up_to": )" +
         std::to_string(top) + R"(, "rate": 0.1}, {"rate": 0.3}]}},
    "expense_descriptors": {"income_tax": {"label": "Federal income tax", "id_prefix": "federal_income_tax"}},
    "future_year_projection": {"income_brackets": {"rounding_increment": 50}}})";
}

std::shared_ptr<const TaxRulePack> packOf2025() {
  return std::make_shared<const TaxRulePack>(TaxRulePack::fromJson(Json::parse(indexedPackText(10000))));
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

// Every later ask must still be the kept pack carried into the year at its own factor, also once
// nothing more is kept.
TEST(ProjectedTaxRulePacksTest, APackInAYearIsTheKeptPackCarriedAtItsFactor) {
  const TempRulePackFolder folder;
  folder.writeFile("us/federal/2025.json", indexedPackText(10000));
  const TaxRulePackRepository repository(folder.path());
  ProjectedTaxRulePacks packs(1);
  const auto source = packs.rulePack(repository, 2025, std::nullopt, std::nullopt);
  std::vector<int64_t> askedFrom;
  const auto inYear = [&](int64_t year, double factor) {
    return packs.rulePackInYear(repository, year, std::nullopt, std::nullopt, [&](int64_t packYear) {
      askedFrom.push_back(packYear);
      return factor;
    });
  };
  EXPECT_EQ(inYear(2025, 2.0), source) << "the pack's own year";
  EXPECT_TRUE(askedFrom.empty());
  const auto kept = inYear(2027, 1.05);
  EXPECT_EQ(askedFrom, std::vector<int64_t>{2025});
  struct Case {
    double factor;
    double top;
  };
  // 10000 x the factor to the nearest 50; the second round reads what the first found.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : {Case{1.1, 11000}, Case{1.2, 12000}, Case{1.05, 10500}}) {
      const auto pack = inYear(2027, c.factor);
      EXPECT_EQ(pack->year, 2027);
      EXPECT_EQ(firstBracketTop(*pack), c.top) << round << " " << c.factor;
      EXPECT_EQ(pack == kept, c.factor == 1.05) << round << " " << c.factor;
    }
  }
  EXPECT_EQ(firstBracketTop(*inYear(2030, 1.3)), 13000) << "a year not seen before";
}

// A year's federal and state packs and their first projections are kept side by side: each later
// ask must be carried from its own pack, also once nothing more is kept.
TEST(ProjectedTaxRulePacksTest, EachPackOfAYearIsCarriedFromItself) {
  const TempRulePackFolder folder;
  folder.writeFile("us/federal/2025.json", indexedPackText(10000));
  Json state = Json::parse(indexedPackText(20000));
  state["region"] = "CA";
  state["kind"] = "state";
  state["jurisdiction_name"] = "California";
  folder.writeFile("us/state/ca/2025.json", state.dump());
  const TaxRulePackRepository repository(folder.path());
  ProjectedTaxRulePacks packs(1);
  struct Case {
    std::optional<std::string> region;
    double factor;
    std::string jurisdiction;
    double top;
  };
  // The top times the factor to the nearest 50; the second round reads what the first found.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : {Case{std::nullopt, 1.05, "United States", 10500}, Case{"CA", 1.05, "California", 21000},
                          Case{std::nullopt, 1.1, "United States", 11000}, Case{"CA", 1.2, "California", 24000}}) {
      const auto pack =
          packs.rulePackInYear(repository, 2027, c.region, std::nullopt, [&](int64_t) { return c.factor; });
      EXPECT_EQ(pack->unindexed->jurisdictionName, c.jurisdiction) << round << " " << c.factor;
      EXPECT_EQ(firstBracketTop(*pack), c.top) << round << " " << c.jurisdiction << " " << c.factor;
    }
  }
}

// What is kept serves readers of every status; only a projection made for one ask alone, once
// nothing more is kept, may leave out the statuses its reader does not read.
TEST(ProjectedTaxRulePacksTest, OnlyAProjectionThatIsNotKeptLeavesOutStatusesNotRead) {
  const TempRulePackFolder folder;
  Json twoStatuses = Json::parse(indexedPackText(10000));
  twoStatuses["filing_statuses"]["married_filing_jointly"] =
      Json::parse(R"({"income_brackets": [{"up_to": 20000, "rate": 0.1}, {"rate": 0.3}]})");
  folder.writeFile("us/federal/2025.json", twoStatuses.dump());
  const TaxRulePackRepository repository(folder.path());
  ProjectedTaxRulePacks packs(2);
  const TaxFilingStatusSet single(TaxFilingStatus::single);
  const auto inYear = [&](double factor, TaxFilingStatusSet statuses) {
    return packs.rulePackInYear(
        repository, 2027, std::nullopt, std::nullopt, [&](int64_t) { return factor; }, statuses);
  };
  const auto jointTop = [](const TaxRulePack& pack) {
    return *pack.ruleFor(TaxFilingStatus::marriedFilingJointly).incomeBrackets.front().upTo;
  };
  // The first projection into the year, and one reindexed from it, both kept for every reader.
  const auto kept = inYear(1.05, single);
  EXPECT_EQ(jointTop(*kept), 21000) << "20000 x 1.05";
  const auto reindexed = inYear(1.1, single);
  EXPECT_EQ(jointTop(*reindexed), 22000) << "20000 x 1.1";
  EXPECT_EQ(inYear(1.05, TaxFilingStatusSet(TaxFilingStatus::marriedFilingJointly)), kept);
  EXPECT_EQ(inYear(1.1, TaxFilingStatusSet::all()), reindexed);

  const auto unkept = inYear(1.2, single);
  EXPECT_EQ(firstBracketTop(*unkept), 12000);
  EXPECT_THROW(unkept->ruleFor(TaxFilingStatus::marriedFilingJointly), StateError);
  EXPECT_EQ(jointTop(*inYear(1.2, TaxFilingStatusSet::all())), 24000);
  EXPECT_EQ(jointTop(*kept), 21000) << "the kept pack is untouched";
}

// What an object found belongs to it: one made later, even in the same place, reads its own
// folder.
TEST(ProjectedTaxRulePacksTest, ANewObjectReadsNothingAnEarlierOneFound) {
  for (const int top : {10000, 20000}) {
    const TempRulePackFolder folder;
    folder.writeFile("us/federal/2025.json", indexedPackText(top));
    const TaxRulePackRepository repository(folder.path());
    ProjectedTaxRulePacks packs(0);
    const auto pack = packs.rulePackInYear(repository, 2026, std::nullopt, std::nullopt, [](int64_t) { return 1.0; });
    EXPECT_EQ(firstBracketTop(*pack), top);
    EXPECT_EQ(firstBracketTop(*packs.rulePack(repository, 2025, std::nullopt, std::nullopt)), top);
  }
}

}  // namespace
}  // namespace kestrova::engine
