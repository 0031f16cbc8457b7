/*
 * Converts a stored household into an editable draft and back, and compares the two. Loading
 * normalizes the state and locality, fills blank names with ids and settles the primary member;
 * storing checks each member and throws on the first failure. The dirty test reduces both sides to
 * one private canonical form, so differences that mean nothing do not count as edits. The
 * remaining functions derive what the card shows: names, messages and locality entries. No state
 * is kept between calls; results depend on the arguments alone.
 */
#include "ui/pages/settings/household_draft.h"

#include <QString>
#include <algorithm>
#include <vector>

#include "app/data/us_state_selection.h"
#include "app/shaping/user_input_validation_error.h"
#include "engine/base/text.h"

namespace kestrova::ui {
namespace {

// The household as both sides of the dirty test read it.
struct CanonicalHousehold {
  std::optional<std::string> stateCode;
  std::optional<std::string> localityCode;
  std::optional<std::string> primaryUserId;
  // Compared in order, so the same members in a different sequence count as a change.
  std::vector<MemberDraft> members;
  bool operator==(const CanonicalHousehold&) const = default;
};

std::string memberNameOrId(const engine::UserProfile& user) {
  const std::string name = engine::trim(user.name.value_or(""));
  return name.empty() ? user.id : name;
}

// Applies the same normalization and fallbacks as householdDraftFrom; if the two drifted apart, a
// freshly loaded draft would read as dirty.
std::optional<CanonicalHousehold> canonicalSaved(const engine::UserAccountContext* saved) {
  if (!saved) return std::nullopt;
  const auto state = app::normalizeUsStateSelection(saved->stateCode);
  const auto locality = app::normalizeLocalitySelection(saved->stateCode, saved->localityCode);
  // A household with nothing usable equals no household at all, matching the empty draft in
  // canonicalDraft.
  if (saved->users.empty() && !state && !locality) return std::nullopt;
  CanonicalHousehold form{state, locality, std::nullopt, {}};
  for (const engine::UserProfile& user : saved->users) {
    // The loaded flag is fixed to false here and in canonicalDraft, which keeps it out of the
    // comparison.
    form.members.push_back({user.id, false, memberNameOrId(user), user.birthYear, user.birthMonth});
    if (saved->primaryUserId == user.id) form.primaryUserId = user.id;
  }
  // A stored primary id that matches no user falls back to the first user, as
  // resolvedPrimaryUserId does for the draft.
  if (!form.primaryUserId && !saved->users.empty()) form.primaryUserId = saved->users.front().id;
  return form;
}

std::optional<CanonicalHousehold> canonicalDraft(const HouseholdDraft& draft) {
  if (draft.members.empty() && !draft.stateCode && !draft.localityCode) return std::nullopt;
  CanonicalHousehold form{draft.stateCode, draft.localityCode, resolvedPrimaryUserId(draft), {}};
  for (const MemberDraft& member : draft.members) {
    // A blank name stays blank here instead of becoming the id, so clearing a saved member's name
    // makes the draft dirty.
    form.members.push_back({member.id, false, engine::trim(member.name), member.birthYear, member.birthMonth});
  }
  return form;
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The caller passes one namesSeen list through all members; each call tests against it and then
// adds its own name.
engine::UserProfile checkedMember(const MemberDraft& member, std::vector<QString>& namesSeen, int64_t currentYear) {
  const std::string name = engine::trim(member.name);
  if (name.empty()) throw app::UserInputValidationError("Each user needs a name.");
  // Case folding after trimming makes "Ann" and " ANN " the same name; the message still shows the
  // name as typed, trimmed.
  const QString folded = QString::fromStdString(name).toCaseFolded();
  if (std::find(namesSeen.begin(), namesSeen.end(), folded) != namesSeen.end()) {
    throw app::UserInputValidationError("The name " + quoted(name) + " is used twice.");
  }
  namesSeen.push_back(folded);
  if (!member.birthYear) throw app::UserInputValidationError("User " + quoted(name) + " needs a valid birth year.");
  // The current year itself is accepted. The dereference relies on the missing-year check just
  // before.
  if (*member.birthYear > currentYear) {
    throw app::UserInputValidationError("User " + quoted(name) + " cannot have a future birth year.");
  }
  if (member.birthMonth < 1 || member.birthMonth > 12) {
    throw app::UserInputValidationError("User " + quoted(name) + " needs a birth month between 1 and 12.");
  }
  return {member.id, name, *member.birthYear, member.birthMonth};
}

}  // namespace

HouseholdDraft householdDraftFrom(const engine::UserAccountContext* saved) {
  HouseholdDraft draft;
  if (!saved) return draft;
  draft.stateCode = app::normalizeUsStateSelection(saved->stateCode);
  draft.localityCode = app::normalizeLocalitySelection(saved->stateCode, saved->localityCode);
  for (const engine::UserProfile& user : saved->users) {
    draft.members.push_back({user.id, true, memberNameOrId(user), user.birthYear, user.birthMonth});
  }
  draft.selectedPrimary = saved->primaryUserId;
  // Must follow the member loop, since it looks the stored id up among the draft's members: with
  // members "a" and "b", a stored "x" becomes "a".
  draft.selectedPrimary = resolvedPrimaryUserId(draft);
  return draft;
}

std::optional<std::string> resolvedPrimaryUserId(const HouseholdDraft& draft) {
  if (draft.members.empty()) return std::nullopt;
  for (const MemberDraft& member : draft.members) {
    // An unset selection equals no id, so it also ends at the first member.
    if (member.id == draft.selectedPrimary) return member.id;
  }
  return draft.members.front().id;
}

bool householdDraftIsDirty(const HouseholdDraft& draft, const engine::UserAccountContext* saved) {
  return canonicalDraft(draft) != canonicalSaved(saved);
}

std::shared_ptr<const engine::UserAccountContext> candidateHousehold(const HouseholdDraft& draft, int64_t currentYear) {
  std::vector<QString> namesSeen;
  std::vector<engine::UserProfile> users;
  // Throws before anything is built, so a failed check yields no partial household.
  for (const MemberDraft& member : draft.members) users.push_back(checkedMember(member, namesSeen, currentYear));
  if (users.empty() && !draft.stateCode && !draft.localityCode) return nullptr;
  engine::UserAccountContext household;
  household.users = std::move(users);
  household.primaryUserId = resolvedPrimaryUserId(draft);
  household.stateCode = draft.stateCode;
  // Normalized against the draft's own state, which is the one being stored.
  household.localityCode = app::normalizeLocalitySelection(draft.stateCode, draft.localityCode);
  return std::make_shared<const engine::UserAccountContext>(std::move(household));
}

app::UserIdSet removedUserIds(const HouseholdDraft& draft, const engine::UserAccountContext* saved) {
  app::UserIdSet removed;
  if (!saved) return removed;
  for (const engine::UserProfile& user : saved->users) {
    // Matched by id alone, so a renamed member is not reported as removed.
    const bool kept = std::any_of(draft.members.begin(), draft.members.end(),
                                  [&user](const MemberDraft& member) { return member.id == user.id; });
    if (!kept) removed.insert(user.id);
  }
  return removed;
}

std::string savedUserName(const engine::UserAccountContext* saved, const std::string& userId) {
  return saved ? saved->displayNameFor(userId) : userId;
}

// Every plan pointer is dereferenced and must not be null. Plans A and B are listed as "A", "B",
// each in quotes.
std::string stillUsedMessage(const std::string& name, const std::vector<engine::FinancialPlanPtr>& plans) {
  std::string planNames;
  for (const engine::FinancialPlanPtr& plan : plans) {
    if (!planNames.empty()) planNames += ", ";
    planNames += quoted(plan->name);
  }
  return name + " is still used by " + planNames + ". Remove " + name +
         " from those plans first: income and expense owners, retirement-linked dates, milestones, and Social "
         "Security.";
}

std::string newMemberName(size_t count) {
  if (count == 0) return "You";
  if (count == 1) return "Partner";
  // An empty name fails checkedMember, so from the third member on a name must be typed before the
  // household can be stored.
  return "";
}

std::vector<LocalityJurisdiction> localityJurisdictions(const std::vector<engine::LocalTaxJurisdictionEntry>& entries) {
  std::vector<LocalityJurisdiction> jurisdictions;
  for (const engine::LocalTaxJurisdictionEntry& entry : entries) {
    // Takes the qualified code, the form that localityChoices compares with the draft's
    // localityCode.
    jurisdictions.push_back({entry.key.region(), entry.key.qualifiedLocalityCode(), entry.name});
  }
  return jurisdictions;
}

std::vector<LocalityChoice> localityChoices(const HouseholdDraft& draft,
                                            const std::vector<LocalityJurisdiction>& jurisdictions) {
  if (!draft.stateCode) return {};
  std::vector<LocalityChoice> choices{{std::nullopt, "None"}};
  bool listed = false;
  for (const LocalityJurisdiction& entry : jurisdictions) {
    if (entry.stateCode != draft.stateCode) continue;
    listed = listed || entry.code == draft.localityCode;
    choices.push_back({entry.code, entry.name});
  }
  // Keeps a set code visible as an entry even when the state's list does not hold it.
  if (draft.localityCode && !listed)
    choices.push_back({draft.localityCode, "Unsupported (" + *draft.localityCode + ")"});
  // A size of one means only "None" is left. With no matching jurisdictions and no set code the
  // result is empty; with an unlisted code it holds two entries, "None" and the unsupported one.
  return choices.size() == 1 && !draft.localityCode ? std::vector<LocalityChoice>{} : choices;
}

}  // namespace kestrova::ui
