#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/plan/plan_user_references.h"
#include "engine/plan/financial_plan.h"
#include "engine/state/user_account_context.h"
#include "engine/tax/local_tax_jurisdiction_entry.h"

// The household as the Settings page edits it, and the checks that turn it into a household to
// store. Pure: the card holds one and shows it.
namespace kestrova::ui {

struct MemberDraft {
  std::string id;
  // Loaded from the saved household rather than added in this draft.
  bool loaded = false;
  // As typed; read trimmed.
  std::string name;
  std::optional<int64_t> birthYear;
  int64_t birthMonth = 1;

  bool operator==(const MemberDraft&) const = default;
};

struct HouseholdDraft {
  std::optional<std::string> stateCode;
  // "NY-NYC": the state, a hyphen and the locality.
  std::optional<std::string> localityCode;
  std::vector<MemberDraft> members;
  std::optional<std::string> selectedPrimary;

  bool operator==(const HouseholdDraft&) const = default;
};

// The draft of a saved household (none gives an empty draft): its state and locality when they
// are valid, its members with trimmed names (the id for a blank one).
HouseholdDraft householdDraftFrom(const engine::UserAccountContext* saved);

// The selected member when it is one, else the first; none without members.
std::optional<std::string> resolvedPrimaryUserId(const HouseholdDraft& draft);

// Whether the draft differs from the saved household, both read in their canonical form: a
// draft reset from a household is clean, and so is an edit undone by hand.
bool householdDraftIsDirty(const HouseholdDraft& draft, const engine::UserAccountContext* saved);

// The household to store, members checked in order (UserInputValidationError with the first
// failure's message); null for a draft without members, state or locality.
std::shared_ptr<const engine::UserAccountContext> candidateHousehold(const HouseholdDraft& draft, int64_t currentYear);

// The saved members that the draft no longer holds, in saved order.
app::UserIdSet removedUserIds(const HouseholdDraft& draft, const engine::UserAccountContext* saved);

// The name a saved member is known by (the id without a saved household).
std::string savedUserName(const engine::UserAccountContext* saved, const std::string& userId);

// "<name> is still used by "A", "B". Remove <name> from those plans first: …"
std::string stillUsedMessage(const std::string& name, const std::vector<engine::FinancialPlanPtr>& plans);

// What a new member is called when the draft holds `count` members: "You", "Partner", then "".
std::string newMemberName(size_t count);

// An entry of the Local income tax drop-down: its value (none for "None") and its text.
struct LocalityChoice {
  std::optional<std::string> value;
  std::string text;
  bool operator==(const LocalityChoice&) const = default;
};

// A local income tax jurisdiction as the Local income tax field lists it.
struct LocalityJurisdiction {
  std::optional<std::string> stateCode;
  // "NY-NYC".
  std::optional<std::string> code;
  std::string name;
  bool operator==(const LocalityJurisdiction&) const = default;
};

std::vector<LocalityJurisdiction> localityJurisdictions(const std::vector<engine::LocalTaxJurisdictionEntry>& entries);

// The Local income tax entries for the draft's state: "None", the state's jurisdictions in the
// list's order, and "Unsupported (<code>)" for a set code the list lacks. Empty when the field
// does not show: no state, or neither jurisdictions nor a set code.
std::vector<LocalityChoice> localityChoices(const HouseholdDraft& draft,
                                            const std::vector<LocalityJurisdiction>& jurisdictions);

}  // namespace kestrova::ui
