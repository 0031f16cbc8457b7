/*
 * Caps what a single owner may still put into a traditional 401(k) in one calendar year. An
 * account is first mapped to a target, its plan kind and owner, and applyAnnualContributionLimit
 * then splits a requested amount into what fits and what does not. It reads a room that is opened
 * once per owner, kind and year and kept in the run. The split books nothing: an invested amount
 * has to come back through recordRetirementContribution, or the next request still sees the old
 * room.
 */
#include "engine/runner/annual_contribution_limit.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "engine/runner/cash_investment.h"
#include "engine/runner/contribution_rooms.h"
#include "engine/runner/run_context.h"
#include "engine/tax/retirement_contribution_limit_source.h"

namespace kestrova::engine {
namespace {

// An owner or a plan kind without an entry counts as 0 contributed.
double contributedIn(const RetirementContributions& contributions, const ContributionTarget& target) {
  const auto* byType = contributions.find(target.ownerId);
  if (byType == nullptr) return 0.0;
  const double* amount = byType->find(target.type);
  return amount != nullptr ? *amount : 0.0;
}

bool isRoomOf(const ContributionRoom& room, RetirementContributionType type, const std::string& ownerId, int64_t year) {
  return room.year == year && room.type == type && room.ownerId == ownerId;
}

// The room of `ownerId`'s plan kind in `year` among those opened, null when none is.
ContributionRoom* openedRoom(ContributionRooms& known, RetirementContributionType type, const std::string& ownerId,
                             int64_t year) {
  // The last room that matched is tried first, which saves the search for repeated requests. The
  // bounds check also covers a list that has no rooms yet.
  if (known.lastUsed < known.rooms.size() && isRoomOf(known.rooms[known.lastUsed], type, ownerId, year)) {
    return &known.rooms[known.lastUsed];
  }
  for (size_t i = 0; i < known.rooms.size(); ++i) {
    if (isRoomOf(known.rooms[i], type, ownerId, year)) {
      known.lastUsed = i;
      return &known.rooms[i];
    }
  }
  return nullptr;
}

// The year's limit, and what the owner already put into the plan kind this year: salary
// deferrals the household's tax context knows of, plus the run's own contributions.
ContributionRoom openRoom(RunContext& run, const ContributionTarget& target, int64_t year) {
  ContributionLimitCache& cache = run.contributionLimitCache();
  // The look-up only views the owner id; the string is copied on a miss alone, for the key that
  // stays. A result of no limit is remembered as well.
  auto cached = cache.find(std::make_tuple(year, std::string_view(target.ownerId), target.type));
  if (cached == cache.end()) {
    cached =
        cache.emplace(std::make_tuple(year, target.ownerId, target.type), resolveContributionLimit(run, target, year))
            .first;
  }
  ContributionRoom room{.year = year, .type = target.type, .ownerId = target.ownerId, .limit = cached->second};
  const auto* source = run.setup().defaultTaxCalculator()->contributionLimits();
  if (source != nullptr) room.fromContext += contributedIn(source->context().perUserRetirementContributions, target);
  const auto& byYear = run.retirementContributionsByYear();
  // Contributions recorded before the room was opened stand only in the run's yearly totals, so
  // the room has to start from them.
  if (const auto recorded = byYear.find(year); recorded != byYear.end()) {
    room.fromRun = contributedIn(recorded->second, target);
  }
  return room;
}

}  // namespace

std::optional<ContributionTarget> cappedContributionTargetFor(RunContext& run, const std::string& accountId) {
  const InvestmentAccountPtr* account = run.accounts().investmentAccountsById.find(accountId);
  const ContributionTarget* target = cappedContributionTargetFor(run, account != nullptr ? account->get() : nullptr);
  return target != nullptr ? std::optional<ContributionTarget>(*target) : std::nullopt;
}

const ContributionTarget* cappedContributionTargetFor(RunContext& run, const InvestmentAccount* account) {
  // Null here means that no cap applies, not that nothing may be contributed.
  if (account == nullptr || account->type != InvestmentAccountType::traditional401k) return nullptr;
  auto& known = run.contributionTargetByAccount();
  auto found = known.find(account);
  if (found == known.end()) {
    const std::vector<std::string>& owners = currentAccountOwnerIds(run, *account);
    std::optional<ContributionTarget> target;
    // An account with no owner or with several gets no target. That answer is remembered too, so
    // the owners are read once for as long as the entry stays.
    if (owners.size() == 1) target = ContributionTarget{RetirementContributionType::traditional401k, owners.front()};
    found = known.emplace(account, std::move(target)).first;
  }
  return found->second ? &*found->second : nullptr;
}

ContributionAllowance applyAnnualContributionLimit(RunContext& run, const ContributionTarget& target, int64_t year,
                                                   double requested) {
  const double amount = std::max(requested, 0.0);
  ContributionRooms& known = run.contributionRooms();
  const ContributionRoom* room = openedRoom(known, target.type, target.ownerId, year);
  if (room == nullptr) {
    known.rooms.push_back(openRoom(run, target, year));
    known.lastUsed = known.rooms.size() - 1;
    room = &known.rooms.back();
  }
  // Without a limit the whole request is allowed and nothing is turned away.
  if (!room->limit) return {amount, 0.0};
  // With a limit of 20000, 5000 from the context and 14000 from the run, 1000 is left: a request
  // of 1500 gives 1000 allowed and 500 turned away. Contributions already above the limit leave 0,
  // not a negative amount.
  const double left = std::max(0.0, *room->limit - (room->fromContext + room->fromRun));
  const double allowed = std::min(amount, left);
  return {allowed, amount - allowed};
}

std::optional<double> resolveContributionLimit(RunContext& run, const ContributionTarget& target, int64_t year) {
  return run.retirementContributionLimitFor(target.ownerId, year);
}

void recordRetirementContribution(RunContext& run, const std::string& ownerId, int64_t year, double amount) {
  // Written as a negated comparison so that NaN is dropped along with amounts of a cent or less.
  if (!(amount > 0.01)) return;
  constexpr RetirementContributionType type = RetirementContributionType::traditional401k;
  ContributionRoom* room = openedRoom(run.contributionRooms(), type, ownerId, year);
  // With no room open the yearly totals are enough, since openRoom reads them when the room is
  // first needed.
  if (room == nullptr) {
    run.retirementContributionsByYear()[year][ownerId][type] += amount;
    return;
  }
  if (room->booked == nullptr) {
    RetirementContributions& booked = run.retirementContributionsByYear()[year];
    // Creates the owner's entry if it is missing, so that the search below is sure to find it. Its
    // place is then remembered and later bookings skip both look-ups; this relies on the year's
    // map staying where it is and its entries keeping their order.
    booked[ownerId];
    const auto owner =
        std::find_if(booked.begin(), booked.end(), [&](const auto& entry) { return entry.first == ownerId; });
    room->booked = &booked;
    room->ownerPlace = static_cast<size_t>(owner - booked.begin());
  }
  (room->booked->begin() + static_cast<std::ptrdiff_t>(room->ownerPlace))->second[type] += amount;
  // Keeps the room in step with the yearly totals, which it does not read again once open.
  room->fromRun += amount;
}

}  // namespace kestrova::engine
