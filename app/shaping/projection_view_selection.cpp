/*
 * Turns a plan's stored column and age-column choices into lists to show, and edited lists back
 * into settings to store. The usual round is to read the visible list, change it with a toggle or
 * build one from a preset, then pass it with the old settings to the matching write function.
 * Inputs are not modified; each write returns a new settings value. Reading drops names and ids it
 * cannot match, so the write step needs the old settings to carry them forward. The column tables
 * are built once, on first use, and handed out by reference.
 */
#include "app/shaping/projection_view_selection.h"

#include <algorithm>

namespace kestrova::app {
namespace {

using C = ProjectionColumn;

template <typename T>
bool contains(const std::vector<T>& items, const T& item) {
  return std::ranges::find(items, item) != items.end();
}

// The first occurrence keeps its place and later ones are ignored: adding totalTax, agi, totalTax
// in turn leaves totalTax, agi. Both the column and the member lists rely on this for order as
// well as uniqueness.
template <typename T>
void addOnce(std::vector<T>& items, const T& item) {
  if (!contains(items, item)) items.push_back(item);
}

// Works on its own copy of the list. std::erase returns how many elements it removed, so a count
// of 0 means the item was absent and has to be appended. If the item was there more than once, all
// its copies go in one toggle.
template <typename T>
std::vector<T> toggled(std::vector<T> items, const T& item) {
  if (std::erase(items, item) == 0) items.push_back(item);
  return items;
}

// Ids come out primary member first, because the order is taken from orderedProjectionUsers. A
// null household gives an empty list.
std::vector<std::string> householdIds(const engine::UserAccountContext* household) {
  std::vector<std::string> ids;
  for (const auto& user : orderedProjectionUsers(household)) ids.push_back(user.id);
  return ids;
}

// Empty when there is no household or it reports no primary member, so callers can tell "no
// primary" apart from an actual id.
std::optional<std::string> primaryUserId(const engine::UserAccountContext* household) {
  if (household == nullptr) return std::nullopt;
  const auto primary = household->primaryUser();
  return primary ? std::optional(primary->id) : std::nullopt;
}

}  // namespace

// Depends on the declaration order of the ProjectionColumn enum: effectiveTaxRate and everything
// declared after it count as percent. A money column added behind that point would be shown as a
// percentage, and a rate added before it as money. The display order below plays no part in this.
ProjectionFieldUnit projectionFieldUnit(ProjectionColumn column) {
  return static_cast<int>(column) >= static_cast<int>(C::effectiveTaxRate) ? ProjectionFieldUnit::percent
                                                                           : ProjectionFieldUnit::money;
}

// This list also decides what can be stored: withVisibleProjectionColumns walks it, so a column
// left out here would be lost on the next write. The year has to stay first, because
// chartableProjectionColumns drops the first entry by position. C::interest is left out on purpose
// of storage, since reading replaces it with the cash and bond columns.
const std::vector<ProjectionColumn>& projectionColumnDisplayOrder() {
  static const std::vector<ProjectionColumn> order = {C::year,
                                                      C::netWorth,
                                                      C::netWorthChange,
                                                      C::realAssetValue,
                                                      C::totalLoanAmount,
                                                      C::totalCashValue,
                                                      C::totalTaxableAccountValue,
                                                      C::totalTaxDeferredAccountValue,
                                                      C::totalTaxFreeAccountValue,
                                                      C::agi,
                                                      C::income,
                                                      C::capitalGain,
                                                      C::dividend,
                                                      C::cashInterest,
                                                      C::bondInterest,
                                                      C::bondPriceChange,
                                                      C::expenses,
                                                      C::withdrawal,
                                                      C::totalTax,
                                                      C::effectiveTaxRate,
                                                      C::marginalOrdinaryRate,
                                                      C::marginalLtcgRate,
                                                      C::federalIncomeTax,
                                                      C::stateIncomeTax,
                                                      C::localIncomeTax,
                                                      C::rmd,
                                                      C::rothConversion,
                                                      C::socialSecurityIncome,
                                                      C::socialSecurityTax,
                                                      C::irmaa,
                                                      C::ficaTax,
                                                      C::ltcgTax,
                                                      C::qualifiedDivTax,
                                                      C::niit,
                                                      C::earlyWithdrawalPenalty,
                                                      C::inflationRate,
                                                      C::capitalGrowthRate,
                                                      C::dividendYield,
                                                      C::bondYield,
                                                      C::bondInterestYield,
                                                      C::cashInterestRate};
  return order;
}

// Skips exactly one element, which is the year only as long as the display order starts with it.
// With 41 columns there, 40 remain, starting with net worth.
const std::vector<ProjectionColumn>& chartableProjectionColumns() {
  static const std::vector<ProjectionColumn> chartable(projectionColumnDisplayOrder().begin() + 1,
                                                       projectionColumnDisplayOrder().end());
  return chartable;
}

// visibleProjectionColumns returns this list as it is, without passing it through
// projectionColumnSelection, so it must itself begin with the year and net worth. Its order
// differs slightly from the display order: the early withdrawal penalty comes before rmd here, but
// after niit there. Once a choice is written, display order applies.
const std::vector<ProjectionColumn>& defaultVisibleProjectionColumns() {
  static const std::vector<ProjectionColumn> defaults = {C::year,
                                                         C::netWorth,
                                                         C::netWorthChange,
                                                         C::agi,
                                                         C::income,
                                                         C::capitalGain,
                                                         C::dividend,
                                                         C::cashInterest,
                                                         C::bondInterest,
                                                         C::bondPriceChange,
                                                         C::expenses,
                                                         C::withdrawal,
                                                         C::totalTax,
                                                         C::effectiveTaxRate,
                                                         C::marginalOrdinaryRate,
                                                         C::marginalLtcgRate,
                                                         C::federalIncomeTax,
                                                         C::stateIncomeTax,
                                                         C::localIncomeTax,
                                                         C::earlyWithdrawalPenalty,
                                                         C::rmd,
                                                         C::rothConversion,
                                                         C::socialSecurityIncome,
                                                         C::socialSecurityTax,
                                                         C::irmaa};
  return defaults;
}

// These two must match the columns that projectionColumnSelection puts in front; the toggle uses
// this check to leave them alone.
bool isAlwaysVisibleProjectionColumn(ProjectionColumn column) {
  return column == C::year || column == C::netWorth;
}

// A preset is raw input for projectionColumnSelection, which adds the fixed columns and removes
// repeats. The overview list names net worth itself, so its 11 entries become 12 visible columns,
// not 13.
const std::vector<ProjectionColumn>& projectionColumnPresetColumns(ProjectionColumnPreset preset) {
  static const std::vector<ProjectionColumn> overview = {C::netWorth,
                                                         C::netWorthChange,
                                                         C::totalCashValue,
                                                         C::totalTaxableAccountValue,
                                                         C::totalTaxDeferredAccountValue,
                                                         C::totalTaxFreeAccountValue,
                                                         C::agi,
                                                         C::income,
                                                         C::expenses,
                                                         C::withdrawal,
                                                         C::totalTax};
  static const std::vector<ProjectionColumn> accounts = {C::realAssetValue,
                                                         C::totalLoanAmount,
                                                         C::totalCashValue,
                                                         C::totalTaxableAccountValue,
                                                         C::totalTaxDeferredAccountValue,
                                                         C::totalTaxFreeAccountValue};
  static const std::vector<ProjectionColumn> taxes = {C::agi,
                                                      C::rmd,
                                                      C::rothConversion,
                                                      C::socialSecurityIncome,
                                                      C::socialSecurityTax,
                                                      C::irmaa,
                                                      C::federalIncomeTax,
                                                      C::ficaTax,
                                                      C::ltcgTax,
                                                      C::qualifiedDivTax,
                                                      C::niit,
                                                      C::earlyWithdrawalPenalty,
                                                      C::stateIncomeTax,
                                                      C::localIncomeTax,
                                                      C::totalTax,
                                                      C::effectiveTaxRate,
                                                      C::marginalOrdinaryRate,
                                                      C::marginalLtcgRate};
  static const std::vector<ProjectionColumn> cashFlow = {C::income,
                                                         C::capitalGain,
                                                         C::dividend,
                                                         C::cashInterest,
                                                         C::bondInterest,
                                                         C::bondPriceChange,
                                                         C::socialSecurityIncome,
                                                         C::expenses,
                                                         C::withdrawal,
                                                         C::rmd,
                                                         C::rothConversion,
                                                         C::totalTax,
                                                         C::irmaa};
  static const std::vector<ProjectionColumn> assumptions = {C::inflationRate,     C::capitalGrowthRate,
                                                            C::dividendYield,     C::bondYield,
                                                            C::bondInterestYield, C::cashInterestRate};
  switch (preset) {
    case ProjectionColumnPreset::overview: return overview;
    case ProjectionColumnPreset::accounts: return accounts;
    case ProjectionColumnPreset::taxes: return taxes;
    case ProjectionColumnPreset::cashFlow: return cashFlow;
    case ProjectionColumnPreset::assumptions: return assumptions;
  }
  // Reached only when the value matches none of the enumerators above. The switch has no default,
  // so a compiler can warn when a new preset is not handled.
  return overview;
}

// Starting from the two fixed columns guarantees their place, whatever the input holds. For
// totalTax, agi, totalTax, netWorth the result is year, netWorth, totalTax, agi.
ProjectionColumnSelection projectionColumnSelection(const std::vector<ProjectionColumn>& columns) {
  ProjectionColumnSelection selection = {C::year, C::netWorth};
  for (ProjectionColumn column : columns) addOnce(selection, column);
  return selection;
}

ProjectionColumnSelection visibleProjectionColumns(const std::optional<engine::ProjectionViewSettings>& stored) {
  // A missing list and an empty list mean different things: missing gives the defaults, while an
  // empty one is a real choice that shows just the year and net worth.
  if (!stored || !stored->selectedFields) return defaultVisibleProjectionColumns();
  std::vector<ProjectionColumn> columns;
  for (const auto& name : *stored->selectedFields) {
    // Tested before the general parse so that C::interest itself never enters a selection. It is
    // not in the display order, so a selection holding it would lose it on the next write.
    if (name == projectionColumnId(C::interest)) {
      columns.push_back(C::cashInterest);
      columns.push_back(C::bondInterest);
    } else if (const auto column = parseProjectionColumn(name)) {
      // A name that does not parse is skipped without an error. It remains in the stored settings,
      // from which withVisibleProjectionColumns picks it up again.
      columns.push_back(*column);
    }
  }
  return projectionColumnSelection(columns);
}

engine::ProjectionViewSettings withVisibleProjectionColumns(const std::optional<engine::ProjectionViewSettings>& stored,
                                                            const ProjectionColumnSelection& selection) {
  // Starting from a copy of the stored settings keeps everything but the column list, such as the
  // age choice. With nothing stored, the other fields stay at their defaults.
  engine::ProjectionViewSettings settings = stored.value_or(engine::ProjectionViewSettings{});
  std::vector<std::string> names;
  // Walking the display order instead of the selection makes the stored order independent of the
  // order in which columns were toggled, and writes a repeated column once.
  for (ProjectionColumn column : projectionColumnDisplayOrder()) {
    if (contains(selection, column)) names.emplace_back(projectionColumnId(column));
  }
  // Must run before selectedFields is replaced below, since it reads the old list. Only names that
  // do not parse are carried over; a known name missing from the selection was switched off and
  // must not come back.
  for (const auto& name : settings.selectedFields.value_or(std::vector<std::string>{})) {
    if (!parseProjectionColumn(name)) names.push_back(name);
  }
  settings.selectedFields = std::move(names);
  return settings;
}

// A column switched on lands at the end of the list, not at its display position; it moves there
// when the selection is written and read again.
ProjectionColumnSelection toggledProjectionColumn(ProjectionColumnSelection selection, ProjectionColumn column) {
  if (isAlwaysVisibleProjectionColumn(column)) return selection;
  return toggled(std::move(selection), column);
}

std::vector<engine::UserProfile> orderedProjectionUsers(const engine::UserAccountContext* household) {
  // Has to come before the dereference below, which counts on primaryUser() giving a member
  // whenever the household has users.
  if (household == nullptr || household->users.empty()) return {};
  const engine::UserProfile primary = *household->primaryUser();
  std::vector<engine::UserProfile> users = {primary};
  // Limits the skip to one entry. With members kid, ana, ben and ana as primary, the result is
  // ana, kid, ben.
  bool primarySeen = false;
  for (const auto& user : household->users) {
    // The primary member's own entry is skipped once; a later member with the same id stays.
    if (!primarySeen && user.id == primary.id) {
      primarySeen = true;
      continue;
    }
    users.push_back(user);
  }
  return users;
}

std::vector<std::string> visibleProjectionUserIds(const std::optional<engine::ProjectionViewSettings>& stored,
                                                  const engine::UserAccountContext* household) {
  const std::vector<std::string> ids = householdIds(household);
  // As with columns, an absent list shows every member, while an empty one leaves just the primary
  // member.
  if (!stored || !stored->selectedUserAgeIds) return ids;
  std::vector<std::string> visible;
  // Follows the stored order, and drops ids that are not in the household as well as repeats.
  for (const auto& id : *stored->selectedUserAgeIds) {
    if (contains(ids, id)) addOnce(visible, id);
  }
  // The primary member is added at the end if the stored list lacks it, so it is not necessarily
  // first here: stored ben, gone in a household led by ana gives ben, ana.
  if (const auto primary = primaryUserId(household)) addOnce(visible, *primary);
  return visible;
}

// With a null household no id counts as a member, so nothing from userIds is written and the
// stored ids are kept unchanged.
engine::ProjectionViewSettings withVisibleProjectionUserIds(const std::optional<engine::ProjectionViewSettings>& stored,
                                                            const engine::UserAccountContext* household,
                                                            const std::vector<std::string>& userIds) {
  engine::ProjectionViewSettings settings = stored.value_or(engine::ProjectionViewSettings{});
  const std::vector<std::string> ids = householdIds(household);
  std::vector<std::string> written;
  // Household order means primary first, as householdIds returns it. Ids in userIds that belong to
  // no member are left out.
  for (const auto& id : ids) {
    if (contains(userIds, id)) addOnce(written, id);
  }
  // Reads the old list before it is replaced. Stored ids of current members are not copied here,
  // because for them userIds alone decides.
  for (const auto& id : settings.selectedUserAgeIds.value_or(std::vector<std::string>{})) {
    if (!contains(ids, id)) written.push_back(id);
  }
  settings.selectedUserAgeIds = std::move(written);
  return settings;
}

std::vector<std::string> toggledProjectionUserId(std::vector<std::string> userIds, const std::string& userId,
                                                 const engine::UserAccountContext* household) {
  // An empty optional never equals a string, so without a primary member every id can be toggled.
  if (primaryUserId(household) == userId) return userIds;
  return toggled(std::move(userIds), userId);
}

}  // namespace kestrova::app
