#include "engine/base/json_document.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/base/errors.h"

namespace kestrova::engine {
namespace {

[[noreturn]] void throwTooDeep() {
  throw FormatError(fmt::format("JSON nested deeper than {} levels", maxJsonNesting));
}

// `value` itself when it is a scalar, else an empty array or object of its kind.
Json shell(const Json& value) {
  if (value.is_array()) return Json::array();
  if (value.is_object()) return Json::object();
  return value;
}

}  // namespace

Json parseJsonDocument(std::string_view text) {
  // The parser announces each array and object as it opens, with the number of those around it.
  const Json::parser_callback_t limitNesting = [](int enclosing, Json::parse_event_t event, Json&) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    if (opens && static_cast<std::size_t>(enclosing) >= maxJsonNesting) throwTooDeep();
    return true;
  };
  try {
    return Json::parse(text, limitNesting);
  } catch (const Json::parse_error& error) {
    throw FormatError("Invalid JSON at byte " + std::to_string(error.byte));
  } catch (const Json::out_of_range&) {
    // A literal such as 1e999, which no double holds.
    throw FormatError("JSON number out of range");
  }
}

std::size_t jsonNesting(const Json& value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
  while (!pending.empty()) {
    const auto [node, level] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    deepest = std::max(deepest, level);
    for (const Json& child : *node) pending.emplace_back(&child, level + 1);
  }
  return deepest;
}

void requireJsonNestingWithinLimit(const Json& value) {
  if (jsonNesting(value) > maxJsonNesting) throwTooDeep();
}

Json cutJsonNesting(const Json& value) {
  struct Pending {
    const Json* source;
    Json* copy;
    std::size_t level;
  };
  Json result = shell(value);
  std::vector<Pending> pending{{&value, &result, 1}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    if (!next.source->is_structured()) continue;
    const bool childrenFit = next.level < maxJsonNesting;
    for (auto child = next.source->begin(); child != next.source->end(); ++child) {
      Json kept = childrenFit || !child->is_structured() ? shell(*child) : Json();
      if (next.copy->is_object()) {
        (*next.copy)[child.key()] = std::move(kept);
      } else {
        next.copy->push_back(std::move(kept));
      }
    }
    // Only now that every child is in place do pointers to them stay valid.
    auto copied = next.copy->begin();
    for (auto child = next.source->begin(); child != next.source->end(); ++child, ++copied) {
      if (copied->is_structured()) pending.push_back({&*child, &*copied, next.level + 1});
    }
  }
  return result;
}

}  // namespace kestrova::engine
