/*
 * Checks the built-in FAQ entries for unique ids, category order, fixed counts and a label on each
 * entry's action. It then ties the catalogue to the highlight terms: a term has to occur in some
 * shown text, and sample sentences must split into the expected spans. The counts are written out
 * by hand, so adding or removing an entry or a term means updating them here.
 */
#include "ui/text/faq_catalog.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/text/faq_inline_text.h"

namespace kestrova::ui {
namespace {

using app::FaqCategory;

// Every text of an entry that the page shows.
std::vector<std::string> shownTexts(const FaqEntry& entry) {
  // Ids, aliases and action labels are left out, so a highlight term that occurs only in those
  // does not count as shown.
  std::vector<std::string> texts = {entry.question, entry.summary, entry.answer};
  texts.insert(texts.end(), entry.items.begin(), entry.items.end());
  if (entry.followUp) texts.push_back(*entry.followUp);
  for (const auto& path : entry.paths) {
    texts.push_back(path.title);
    texts.push_back(path.description);
    texts.insert(texts.end(), path.steps.begin(), path.steps.end());
  }
  return texts;
}

// The match is an exact, case-sensitive substring, and it may lie inside a longer word or term.
bool catalogShows(std::string_view piece) {
  for (const auto& entry : faqCatalog()) {
    for (const auto& text : shownTexts(entry)) {
      if (text.find(piece) != std::string::npos) return true;
    }
  }
  return false;
}

FaqInlineSpan plain(std::string text) {
  return {std::move(text), FaqSpanKind::plain};
}
FaqInlineSpan term(std::string text) {
  return {std::move(text), FaqSpanKind::term};
}

TEST(FaqCatalogTest, TheCatalogueHoldsItsEntriesAndTheirTerms) {
  const auto& catalog = faqCatalog();
  // Stops the test on a wrong count, so catalog.front() below is never called on an empty vector.
  ASSERT_EQ(catalog.size(), 24u);

  std::set<std::string> ids;
  std::map<FaqCategory, int> perCategory;
  int searchOnly = 0;
  FaqCategory previous = FaqCategory::gettingStarted;
  for (const auto& entry : catalog) {
    EXPECT_TRUE(ids.insert(entry.id).second) << entry.id;
    // Equal neighbours pass, so each category forms one unbroken run, and the runs follow the
    // order of the enum's values.
    EXPECT_LE(previous, entry.category) << entry.id << " is out of category order";
    previous = entry.category;
    ++perCategory[entry.category];
    searchOnly += entry.searchOnly ? 1 : 0;
    // A fresh set for each entry: two entries may use the same path id, one entry may not use it
    // twice.
    std::set<std::string> pathIds;
    for (const auto& path : entry.paths) EXPECT_TRUE(pathIds.insert(path.id).second) << entry.id << "-" << path.id;
    EXPECT_FALSE(entry.actionLabel.empty()) << entry.id;
  }
  const std::map<FaqCategory, int> expectedCounts = {
      {FaqCategory::gettingStarted, 5},     {FaqCategory::buildingPlan, 6}, {FaqCategory::strategies, 3},
      {FaqCategory::answersSimulations, 6}, {FaqCategory::privacyData, 2},  {FaqCategory::preferences, 2}};
  // A category without entries has no key in perCategory, so the maps differ instead of comparing
  // a zero.
  EXPECT_EQ(perCategory, expectedCounts);
  EXPECT_EQ(searchOnly, 1);
  EXPECT_TRUE(catalog.front().searchOnly);
  EXPECT_EQ(catalog.front().paths.size(), 2u);

  ASSERT_EQ(faqHighlightTerms().size(), 43u);
  for (const auto term : faqHighlightTerms()) EXPECT_TRUE(catalogShows(term)) << term;

  // The key stays in the system keyring of this platform; no answer names another system's.
  EXPECT_FALSE(catalogShows("Keychain"));
  EXPECT_FALSE(catalogShows("Windows account"));
  EXPECT_FALSE(catalogShows("Timeline dates"));

  const struct {
    const char* text;
    std::vector<FaqInlineSpan> spans;
  } examples[] = {
      {"Open Settings > Household and add each person's birth details and tax state.",
       {plain("Open "), term("Settings > Household"), plain(" and add each person's birth details and tax state.")}},
      {"Resampled History using blocks of historical market data",
       {term("Resampled History"), plain(" using blocks of historical market data")}},
      {"Open Current Financials and enter today's accounts, assets, and debts.",
       {plain("Open "), term("Current Financials"), plain(" and enter today's accounts, assets, and debts.")}},
      {"Plans in the sidebar", {term("Plans"), plain(" in the sidebar")}},
      {"Projection Assumptions, including inflation", {term("Projection Assumptions"), plain(", including inflation")}},
      {"dashboard", {plain("dashboard")}},
      {"Return to Dashboard", {plain("Return to "), term("Dashboard")}},
  };
  // "Projection Assumptions" must win over "Projection" at the same start, and lower-case
  // "dashboard" must stay plain.
  for (const auto& example : examples) EXPECT_EQ(faqInlineSpans(example.text), example.spans) << example.text;
}

}  // namespace
}  // namespace kestrova::ui
