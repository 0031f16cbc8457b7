/*
 * Sets up the base part of a reported flow and writes its one-line text, which leaves the details
 * out.
 */
#include "engine/runner/settlement/plan_action.h"

#include <utility>

#include "engine/base/numbers.h"

namespace kestrova::engine {

PlanAction::PlanAction(std::string eventId, PlanActionCategory category, double amount, Json details)
    : eventId(std::move(eventId)), category(category), amount(amount), details(std::move(details)) {}

std::string PlanAction::toString() const {
  std::string text(typeName());
  text += "(eventId: ";
  text += eventId;
  text += ", category: ";
  text += jsonName(category);
  text += ", amount: ";
  // doubleText keeps a decimal on whole amounts: 5000 is written 5000.0.
  text += doubleText(amount);
  text += ')';
  return text;
}

}  // namespace kestrova::engine
