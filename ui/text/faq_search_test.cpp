/*
 * Runs the search and the grouping on the help catalogue and compares entry ids in order. The
 * expected lists therefore depend on the catalogue's wording: editing a text, an alias or an
 * entry's position can call for a change here.
 */
#include "ui/text/faq_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

using app::FaqCategory;
using Ids = std::vector<std::string>;

Ids idsOf(const std::vector<const FaqEntry*>& entries) {
  Ids ids;
  for (const FaqEntry* entry : entries) ids.push_back(entry->id);
  return ids;
}

Ids matching(std::string_view query) {
  return idsOf(matchingFaqEntries(faqCatalog(), query));
}

// Built from the catalogue and the flag alone, so the blank-query rows don't lean on the search
// code they check.
Ids everyListedEntry() {
  Ids ids;
  for (const auto& entry : faqCatalog()) {
    if (!entry.searchOnly) ids.push_back(entry.id);
  }
  return ids;
}

TEST(FaqSearchTest, AQueryMatchesAsOnePieceOfAnEntrysTexts) {
  const Ids roth = {"plan-strategies", "roth-strategies", "roth-optimal"};
  const Ids keyring = {"data-privacy", "move-computer"};
  const struct {
    const char* query;
    Ids expected;
  } cases[] = {
      // Through the category label "Strategies & Roth" as well as the texts.
      {"roth", roth},
      {"  ROTH\t", roth},
      {"strategies & roth", roth},
      // Search-only entries take part in a search.
      {"onboarding", {"setup-first"}},
      // A path's title.
      {"quick start", {"setup-first"}},
      // Two words match only side by side.
      {"roth backup", {}},
      {"KEYCHAIN", {"data-privacy"}},
      {"keychain", {"data-privacy"}},
      {"keyring", keyring},
      {"linux", keyring},
      // An action label.
      {"open history", {"history"}},
      // Ids and targets are not searched.
      {"move-computer", {}},
      {"plansettings", {}},
      // No search: every entry that is not search-only.
      {"", everyListedEntry()},
      {" \t ", everyListedEntry()},
  };
  // The quotes around the query make blanks and tabs visible in a failure.
  for (const auto& c : cases) EXPECT_EQ(matching(c.query), c.expected) << '"' << c.query << '"';
  // Pins the number itself, since the blank-query rows compare two lists that would shrink
  // together if an entry were removed or marked search-only.
  EXPECT_EQ(everyListedEntry().size(), 23u);

  EXPECT_FALSE(isFaqSearchQuery(""));
  EXPECT_FALSE(isFaqSearchQuery(" \t\n"));
  EXPECT_TRUE(isFaqSearchQuery(" r "));
}

// An expected list without pairs means no group at all, not a group with no entries.
TEST(FaqSearchTest, VisibleEntriesAreGroupedByCategoryAndFiltered) {
  const struct {
    const char* name;
    const char* query;
    std::optional<FaqCategory> category;
    std::vector<std::pair<FaqCategory, Ids>> expected;
  } cases[] = {
      {"one category without a search",
       "",
       FaqCategory::preferences,
       {{FaqCategory::preferences, {"success-target", "display-preferences"}}}},
      {"the search-only entry alone", "onboarding", std::nullopt, {{FaqCategory::gettingStarted, {"setup-first"}}}},
      {"a search within its category",
       "roth",
       FaqCategory::strategies,
       {{FaqCategory::strategies, {"plan-strategies", "roth-strategies", "roth-optimal"}}}},
      {"a search without a match in the category", "roth", FaqCategory::preferences, {}},
      {"a search across categories, in category order",
       "encrypt",
       std::nullopt,
       {{FaqCategory::gettingStarted, {"data-privacy"}}, {FaqCategory::privacyData, {"backup-restore"}}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<FaqCategory, Ids>> actual;
    for (const auto& group : visibleFaqGroups(faqCatalog(), c.query, c.category)) {
      // Groups hold pointers, so they are turned into pairs of category and ids, which compare by
      // value.
      actual.emplace_back(group.category, idsOf(group.entries));
    }
    EXPECT_EQ(actual, c.expected) << c.name;
  }

  const auto all = visibleFaqGroups(faqCatalog(), "", std::nullopt);
  // Groups without entries are dropped, so equal sizes mean that each category has at least one
  // entry shown without a search. The check also guards the indexing below.
  ASSERT_EQ(all.size(), app::faqCategories.size());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].category, app::faqCategories[i]);
  EXPECT_EQ(idsOf(all.front().entries),
            (Ids{"current-financials", "create-compare-plans", "data-privacy", "model-scope"}));
}

}  // namespace
}  // namespace kestrova::ui
