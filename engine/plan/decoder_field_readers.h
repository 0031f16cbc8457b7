#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/base/frequency.h"
#include "engine/base/json.h"
#include "engine/plan/plan_decode_context.h"
#include "engine/state/date_anchor.h"

// The readers and repairers that every section of the tolerant plan decoder shares. Repairers
// work on a copy of one object, change at most the key they are given and record at most one
// warning; strict readers throw, and their callers decide what a failure costs.
namespace kestrova::engine::plandecode {

// The value under `key`, or nullptr when it is missing or null ("absent").
const Json* present(const Json& object, std::string_view key);
// `path` + "." + `key`.
std::string fieldPath(std::string_view path, std::string_view key);

// A date: ISO-8601 text (without a zone the written fields are UTC, below the millisecond
// dropped) or a number of milliseconds since the epoch cut toward zero. Throws otherwise.
DateTime parseDate(const Json& value);
std::optional<DateTime> parseOptionalDate(const Json* value);
// Any spelling of a frequency name, "yearly", "semi-annual", "semi-monthly" and "bi-weekly"
// included; anything else is monthly. Never throws.
Frequency parseFrequency(const Json* value);
std::string normalizeFrequencyName(std::string_view text);
// None when absent; an anchor object read strictly; anything else throws.
std::optional<DateAnchor> parseDateAnchor(const Json* value, std::string_view label);
// `value` when it is an object, else throws.
const Json& stringKeyedObject(const Json& value);
// `value` when it is an object, else an empty object.
Json readStringKeyedMap(const Json* value);
// The trimmed text under `key`; throws when it is not text or blank.
std::string requiredIdentifier(const Json& object, std::string_view key);

void defaultName(Json& object, std::string_view path, PlanDecodeContext& context);
void defaultFiniteNumber(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context);
void defaultFrequency(Json& object, std::string_view path, PlanDecodeContext& context);
void dropInvalidOptionalNumber(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context);
// Removes the number under `key` when `inRange` refuses it, as an invalid optional number.
void dropOptionalNumberOutOfRange(Json& object, std::string_view key, bool (*inRange)(double), std::string_view path,
                                  PlanDecodeContext& context);
void dropInvalidOptionalBool(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context);
void dropInvalidOptionalDate(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context);
void dropInvalidOptionalAnchor(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context);
void dropInvalidOptionalString(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context);
void dropInvalidOptionalList(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context);
void sanitizeStringList(Json& object, std::string_view key, std::string_view path, PlanDecodeContext& context);

// Reads a list entry by entry, each with its own recovery: an entry whose reader throws is
// dropped with "Ignored an invalid list entry."; with `idOf`, an entry whose identifier an
// earlier kept entry has is dropped with "Ignored a duplicate identifier." on "<entry>.id".
template <typename T, typename Read, typename IdOf>
std::vector<T> parseListItems(const Json* value, const std::string& path, PlanDecodeContext& context, Read read,
                              IdOf idOf) {
  std::vector<T> items;
  if (value == nullptr || value->is_null()) return items;
  if (!value->is_array()) {
    context.warn(path, decodemsg::nonListValue);
    return items;
  }
  std::unordered_set<std::string> taken;
  for (size_t i = 0; i < value->size(); ++i) {
    const std::string itemPath = path + "[" + std::to_string(i) + "]";
    std::optional<T> item;
    try {
      item.emplace(read((*value)[i], itemPath));
    } catch (...) {
      context.warn(itemPath, decodemsg::invalidListEntry);
      continue;
    }
    const std::optional<std::string> id = idOf(*item);
    if (id && taken.count(*id)) {
      context.warn(itemPath + ".id", decodemsg::duplicateIdentifier);
      continue;
    }
    if (id) taken.insert(*id);
    items.push_back(std::move(*item));
  }
  return items;
}

// The list reader without duplicate detection.
template <typename T, typename Read>
std::vector<T> parseListItems(const Json* value, const std::string& path, PlanDecodeContext& context, Read read) {
  return parseListItems<T>(value, path, context, std::move(read),
                           [](const T&) { return std::optional<std::string>(); });
}

}  // namespace kestrova::engine::plandecode
