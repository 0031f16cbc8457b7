/*
 * Limits what a sole owner may put into a traditional 401(k) in a year. An account is first
 * resolved to its target, the requested amount is then split against the year's room, and what is
 * really paid in is booked separately. Rooms and the ledger by year both live in the run: a room
 * takes its opening sum from the ledger, and later bookings raise both, so they must stay in step.
 */
#include "engine/runner/events/annual_contribution_limit.h"

#include <algorithm>

#include "engine/runner/run/run_context.h"
#include "engine/runner/state/contribution_rooms.h"
#include "engine/runner/state/holding_accounts.h"
#include "engine/tax/retirement_contribution_limit_source.h"

namespace kestrova::engine {
namespace {

// What the target's owner put into its plan kind, by the owner's contributions (null for none).
double contributedIn(const OrderedMap<RetirementContributionType, double>* byType, const ContributionTarget& target) {
  return byType != nullptr ? contributionOf(*byType, target.type) : 0.0;
}

bool isRoomOf(const ContributionRoom& room, RetirementContributionType type, OwnerNumber owner, int64_t year) {
  return room.year == year && room.type == type && room.owner == owner;
}

// The room of `owner`'s plan kind in `year` among those opened, null when none is.
ContributionRoom* openedRoom(ContributionRooms& known, RetirementContributionType type, OwnerNumber owner,
                             int64_t year) {
  std::vector<ContributionRoom>& rooms = *known.rooms;
  // The room used last is tried first; the size check covers an empty list, where no index is
  // valid.
  if (known.lastUsed < rooms.size() && isRoomOf(rooms[known.lastUsed], type, owner, year)) {
    return &rooms[known.lastUsed];
  }
  for (size_t i = 0; i < rooms.size(); ++i) {
    if (isRoomOf(rooms[i], type, owner, year)) {
      known.lastUsed = i;
      return &rooms[i];
    }
  }
  return nullptr;
}

// The year's limit, and what the owner already put into the plan kind this year: salary
// deferrals the household's tax context knows of, plus the run's own contributions. Both are
// kept by owner id, as the tax rules read them; a room is opened once a year per owner.
ContributionRoom openRoom(RunContext& run, const ContributionTarget& target, int64_t year) {
  ContributionLimitCache& cache = run.contributionLimitCache();
  // The limit is cached apart from the rooms, by year, owner and type; an empty limit is cached
  // too and means no cap.
  const ContributionLimitCache::Entry* cached = cache.find(year, target.owner, target.type);
  if (cached == nullptr) {
    cached = cache.emplace({year, target.owner, target.type}, resolveContributionLimit(run, target, year)).first;
  }
  ContributionRoom room{.year = year, .type = target.type, .owner = target.owner, .limit = cached->second};
  const std::string& ownerId = run.setup().owners().idOf(target.owner);
  const auto* source = run.setup().defaultTaxCalculator()->contributionLimits();
  if (source != nullptr) {
    room.fromContext += contributedIn(source->context().perUserRetirementContributions.find(ownerId), target);
  }
  // Picks up contributions booked before the room was opened, which went to the ledger alone.
  if (const YearContributions* recorded = run.retirementContributionsByYear().find(year)) {
    room.fromRun = contributedIn(recorded->find(ownerId), target);
  }
  return room;
}

}  // namespace

const ContributionTarget* cappedContributionTargetFor(RunContext& run, const InvestmentAccount* account) {
  if (account == nullptr || account->type != InvestmentAccountType::traditional401k) return nullptr;
  auto& known = run.contributionTargetByAccount();
  auto found = known.find(account);
  if (found == known.end()) {
    const AccountOwnership::Owners& owners =
        run.accountOwnership().ownersAt(HoldingAccounts::placeOf(run.accounts(), *account));
    std::optional<ContributionTarget> target;
    // With no owner or several the target stays empty, and that answer is remembered as well.
    if (owners.size() == 1) target = ContributionTarget{RetirementContributionType::traditional401k, owners.front()};
    found = known.emplace(account, std::move(target)).first;
  }
  return found->second ? &*found->second : nullptr;
}

ContributionAllowance applyAnnualContributionLimit(RunContext& run, const ContributionTarget& target, int64_t year,
                                                   double requested) {
  const double amount = std::max(requested, 0.0);
  ContributionRooms& known = run.contributionRooms();
  const ContributionRoom* room = openedRoom(known, target.type, target.owner, year);
  if (room == nullptr) {
    // push_back may move the rooms, so the pointer is taken again from the back of the list.
    known.rooms->push_back(openRoom(run, target, year));
    known.lastUsed = known.rooms->size() - 1;
    room = &known.rooms->back();
  }
  if (!room->limit) return {amount, 0.0};
  // With a limit of 20,000, 8,000 from the context and 7,000 from the run, 5,000 is left: a
  // request of 6,000 gives 5,000 allowed and 1,000 overflow. An owner already over the limit has 0
  // left, not a negative room. Nothing is booked here, so a second call before
  // recordRetirementContribution sees the same room.
  const double left = std::max(0.0, *room->limit - (room->fromContext + room->fromRun));
  const double allowed = std::min(amount, left);
  return {allowed, amount - allowed};
}

std::optional<double> resolveContributionLimit(RunContext& run, const ContributionTarget& target, int64_t year) {
  return run.retirementContributionLimitFor(run.setup().owners().idOf(target.owner), year);
}

void recordRetirementContribution(RunContext& run, OwnerNumber owner, int64_t year, double amount) {
  // Written as a negated comparison, so a NaN amount is ignored too.
  if (!(amount > 0.01)) return;
  constexpr RetirementContributionType type = RetirementContributionType::traditional401k;
  ContributionRoom* room = openedRoom(run.contributionRooms(), type, owner, year);
  if (room == nullptr) {
    // No room needs updating: one opened later reads this entry from the ledger.
    run.retirementContributionsByYear()[year][run.setup().owners().idOf(owner)][type] += amount;
    return;
  }
  // The first booking keeps the year's entry and the owner's place in it, so later ones skip both
  // lookups. This relies on the entry staying where it is while other years are added.
  if (room->booked == nullptr) {
    room->booked = &run.retirementContributionsByYear()[year];
    room->ownerPlace = room->booked->placeOf(run.setup().owners().idOf(owner));
  }
  room->booked->atPlace(room->ownerPlace)[type] += amount;
  room->fromRun += amount;
}

}  // namespace kestrova::engine
