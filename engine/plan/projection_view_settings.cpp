/*
 * Converts the column choices of the projection table to and from JSON, so that a list never
 * chosen stays distinct from one chosen empty.
 */
#include "engine/plan/projection_view_settings.h"

#include <string_view>

#include "engine/base/json_read.h"

namespace kestrova::engine {
namespace {

std::optional<std::vector<std::string>> readTextList(const Json& json, std::string_view key) {
  const Json* value = jsonread::find(json, key);
  // Only a missing key gives unset; an explicit null is found and goes on to the array test.
  if (value == nullptr) return std::nullopt;
  std::vector<std::string> texts;
  if (!value->is_array()) return texts;
  for (const auto& element : *value) {
    if (element.is_string()) texts.push_back(element.get<std::string>());
  }
  return texts;
}

void writeIfSet(Json& json, const char* key, const std::optional<std::vector<std::string>>& list) {
  if (list) json[key] = *list;
}

}  // namespace

Json ProjectionViewSettings::toJson() const {
  Json json = Json::object();
  writeIfSet(json, "selectedFields", selectedFields);
  writeIfSet(json, "selectedUserAgeIds", selectedUserAgeIds);
  return json;
}

ProjectionViewSettings ProjectionViewSettings::fromJson(const Json& json) {
  // Both members have the same type, so swapped arguments would still compile.
  return {readTextList(json, "selectedFields"), readTextList(json, "selectedUserAgeIds")};
}

}  // namespace kestrova::engine
