/*
 * Lists help entries by plain substring search: query and entry text are both lower-cased, and an
 * entry counts when its joined text contains the query. Grouping by category works on that one
 * list of matches. Results point into the caller's entries, so that vector must outlive them and
 * stay unchanged.
 */
#include "ui/text/faq_search.h"

#include <QString>
#include <string>

#include "engine/base/text.h"

namespace kestrova::ui {

using app::FaqCategory;

namespace {

// Lower case for every script, not only ASCII.
QString lowered(std::string_view text) {
  // The length is passed along because a string_view need not end in a null character.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
}

// What a query is matched against: every shown text, the action labels, the category label and
// the aliases, joined with single blanks. Ids and targets are not searched.
QString searchText(const FaqEntry& entry) {
  std::string text = entry.question + " " + entry.summary + " " + entry.answer;
  const auto add = [&text](const std::string& piece) { text += " " + piece; };
  for (const auto& item : entry.items) add(item);
  if (entry.followUp) add(*entry.followUp);
  add(entry.actionLabel);
  for (const auto& path : entry.paths) {
    add(path.title);
    add(path.description);
    for (const auto& step : path.steps) add(step);
    add(path.actionLabel);
  }
  add(faqCategoryLabel(entry.category));
  for (const auto& alias : entry.aliases) add(alias);
  return lowered(text);
}

}  // namespace

bool isFaqSearchQuery(std::string_view query) {
  return !engine::trim(query).empty();
}

std::vector<const FaqEntry*> matchingFaqEntries(const std::vector<FaqEntry>& entries, std::string_view query) {
  const QString needle = lowered(engine::trim(query));
  std::vector<const FaqEntry*> matches;
  for (const auto& entry : entries) {
    // An empty needle is contained in any string, so without this branch a blank query would list
    // the search-only entries too.
    const bool listed = needle.isEmpty() ? !entry.searchOnly : searchText(entry).contains(needle);
    if (listed) matches.push_back(&entry);
  }
  return matches;
}

std::vector<FaqCategoryGroup> visibleFaqGroups(const std::vector<FaqEntry>& entries, std::string_view query,
                                               std::optional<FaqCategory> category) {
  // Matching once up front keeps each entry's search text from being built again for every
  // category.
  const auto matches = matchingFaqEntries(entries, query);
  std::vector<FaqCategoryGroup> groups;
  for (const FaqCategory each : app::faqCategories) {
    if (category && *category != each) continue;
    FaqCategoryGroup group{each, {}};
    for (const FaqEntry* entry : matches) {
      if (entry->category == each) group.entries.push_back(entry);
    }
    if (!group.entries.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace kestrova::ui
