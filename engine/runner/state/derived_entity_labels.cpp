/*
 * Joins the source's id or name with a given text, reserving the full length first so that the
 * appends need no regrowth.
 */
#include "engine/runner/state/derived_entity_labels.h"

namespace kestrova::engine {

std::string DerivedEntityLabels::id(std::string_view suffix) const {
  std::string text;
  // The 1 is for the underscore: acc1_stock_0 with dividend takes 12 + 1 + 8 = 21 characters.
  text.reserve(sourceId.size() + 1 + suffix.size());
  text += sourceId;
  text += '_';
  text += suffix;
  return text;
}

std::string DerivedEntityLabels::name(std::string_view label) const {
  constexpr std::string_view joint = " for ";
  std::string text;
  text.reserve(label.size() + joint.size() + sourceName.size());
  text += label;
  text += joint;
  text += sourceName;
  return text;
}

}  // namespace kestrova::engine
