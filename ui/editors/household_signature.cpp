/*
 * Appends the members in list order, so a new order also changes the result; a household without
 * members gives an empty string, not "null".
 */
#include "ui/editors/household_signature.h"

namespace kestrova::ui {

std::string householdSignature(const engine::UserAccountContext* household) {
  if (!household) return "null";
  std::string signature;
  for (const engine::UserProfile& user : household->users) {
    if (!signature.empty()) signature += ",";
    signature += user.id + ":" + user.displayName() + ":" + std::to_string(user.birthYear);
  }
  return signature;
}

}  // namespace kestrova::ui
