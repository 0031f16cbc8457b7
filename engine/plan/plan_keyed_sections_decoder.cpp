/*
 * Decodes the plan sections whose entries are identified by a key: milestones and social security
 * by user id, the IRMAA income history by year. The list reader first turns the elements into
 * typed items, then a second pass keeps the first item for each key and warns about the rest.
 * Warnings go to the shared context, so those from reading a list precede those about its
 * duplicates.
 */
#include "engine/plan/plan_keyed_sections_decoder.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/plan/decoder_field_readers.h"

namespace kestrova::engine {
namespace {

// The items whose key no earlier item has; each later one is dropped with `message` on
// `pathPrefix` + its key.
template <typename T, typename KeyOf>
std::vector<T> keepFirstPerKey(std::vector<T> items, const std::string& pathPrefix, std::string_view message,
                               KeyOf keyOf, PlanDecodeContext& context) {
  std::vector<T> kept;
  std::unordered_set<std::string> seen;
  for (auto& item : items) {
    std::string key = keyOf(item);
    // insert reports false when the key is already there. With the years 2022, 2023, 2022 the
    // third item is dropped, and its warning path ends in the key 2022, not in the list position.
    if (!seen.insert(key).second) {
      context.warn(pathPrefix + key, message);
      continue;
    }
    kept.push_back(std::move(item));
  }
  return kept;
}

// A {"users": [...]} section read entry by entry, one entry per user id.
template <typename T, typename Read>
std::vector<T> decodeUsersSection(const Json* value, const std::string& sectionPath, std::string_view invalidMessage,
                                  Read read, PlanDecodeContext& context) {
  // An absent or null section is simply empty. One that is present but has no "users" array is
  // warned about as a whole.
  if (value == nullptr || value->is_null()) return {};
  const Json* users = value->is_object() ? plandecode::present(*value, "users") : nullptr;
  if (users == nullptr || !users->is_array()) {
    context.warn(sectionPath, invalidMessage);
    return {};
  }
  const std::string listPath = sectionPath + ".users";
  // No id function is passed here, so duplicates are left to the pass below.
  auto items = plandecode::parseListItems<T>(users, listPath, context, read);
  return keepFirstPerKey(
      std::move(items), listPath + ".", decodemsg::duplicateIdentifier, [](const T& item) { return item.userId; },
      context);
}

}  // namespace

PlanMilestones decodePlanMilestones(const Json* value, PlanDecodeContext& context) {
  const auto read = [&context](const Json& element, const std::string& path) {
    Json object = plandecode::stringKeyedObject(element);
    object["userId"] = plandecode::requiredIdentifier(object, "userId");
    // An unusable number costs the entry that one field instead of the whole milestone.
    for (const auto key : {"retirementYear", "retirementMonth", "longevityAge"}) {
      plandecode::dropInvalidOptionalNumber(object, key, path, context);
    }
    return PlanUserMilestone::fromJson(object);
  };
  return {
      decodeUsersSection<PlanUserMilestone>(value, "plan.milestones", decodemsg::invalidMilestoneData, read, context)};
}

SocialSecurityBenefits decodeSocialSecurity(const Json* value, PlanDecodeContext& context) {
  // Nothing is repaired for these entries: the element goes straight to the strict reader.
  const auto read = [](const Json& element, const std::string&) {
    return SocialSecurityBenefit::fromJson(plandecode::stringKeyedObject(element));
  };
  return {decodeUsersSection<SocialSecurityBenefit>(value, "plan.socialSecurity", decodemsg::invalidSocialSecurityData,
                                                    read, context)};
}

std::vector<IrmaaMagiHistoryEntry> decodeIrmaaHistory(const Json* value, PlanDecodeContext& context) {
  const std::string listPath = "plan.irmaaMagiHistory";
  const auto read = [](const Json& element, const std::string&) {
    return IrmaaMagiHistoryEntry::fromJson(plandecode::stringKeyedObject(element));
  };
  auto entries = keepFirstPerKey(
      plandecode::parseListItems<IrmaaMagiHistoryEntry>(value, listPath, context, read), listPath + ".",
      decodemsg::duplicateYear, [](const IrmaaMagiHistoryEntry& entry) { return std::to_string(entry.year); }, context);
  // Sorting has to come after the duplicates are gone, so that the entry kept for a year is the
  // first in document order. Years are unique by then, so ties cannot arise.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.year < b.year; });
  return entries;
}

}  // namespace kestrova::engine
