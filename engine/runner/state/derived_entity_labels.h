#pragma once

#include <string>
#include <string_view>

#include "engine/state/entity.h"

namespace kestrova::engine {

// The ids and names of the entities derived from one source entity, which must outlive the
// labels. Built on demand: joining the texts costs no more than looking them up in a cache, and
// the entity needs its own copy.
struct DerivedEntityLabels {
  std::string_view sourceId;
  std::string_view sourceName;

  static DerivedEntityLabels of(const Entity& source) { return {source.id, source.name}; }

  // "<source id>_<suffix>", such as acc1_stock_0_dividend.
  std::string id(std::string_view suffix) const;
  // "<label> for <source name>", such as "Dividend for Stock".
  std::string name(std::string_view label) const;
};

}  // namespace kestrova::engine
