#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ui/text/faq_catalog.h"

// Which catalogue entries the help page lists for a query and a category.
namespace kestrova::ui {

// A query searches once it holds more than white space.
bool isFaqSearchQuery(std::string_view query);

// The entries that match a query, in catalogue order. Without a search every entry that is not
// search-only; otherwise those whose texts, category label or aliases hold the trimmed query as
// one piece, case ignored.
std::vector<const FaqEntry*> matchingFaqEntries(const std::vector<FaqEntry>& entries, std::string_view query);

// The matching entries of one category.
struct FaqCategoryGroup {
  app::FaqCategory category;
  std::vector<const FaqEntry*> entries;
};

// The matching entries of `category` (of every category when none), grouped in category order;
// a category without a match has no group.
std::vector<FaqCategoryGroup> visibleFaqGroups(const std::vector<FaqEntry>& entries, std::string_view query,
                                               std::optional<app::FaqCategory> category);

}  // namespace kestrova::ui
