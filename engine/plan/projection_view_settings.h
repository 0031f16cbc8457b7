#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/json.h"

namespace kestrova::engine {

// Which columns and which members' age columns the projection table shows. An unset list means
// nothing was chosen, which differs from an empty list.
struct ProjectionViewSettings {
  std::optional<std::vector<std::string>> selectedFields;
  std::optional<std::vector<std::string>> selectedUserAgeIds;

  // Each list under its key only when set.
  Json toJson() const;
  // Per key: absent gives unset; an array gives its text elements (others dropped); any other
  // value, null included, gives an empty list.
  static ProjectionViewSettings fromJson(const Json& json);
};

}  // namespace kestrova::engine
