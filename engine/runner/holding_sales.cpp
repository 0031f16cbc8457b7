/*
 * Carries out one sale of a holding: lowers its value, cost basis and holding-period ledger, and
 * splits the realised gain into short- and long-term parts. Both sellFromHolding overloads run the
 * same sell, which reaches the run's tables through SaleTables, by handle where one is known and
 * otherwise by id. The basis is settled first, then the ledger is consumed, then the new value is
 * written and the ledger brought to it. The sale only returns amounts; the cash and gain entities
 * come from separate builders that touch no run state.
 */
#include "engine/runner/holding_sales.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/runner/holding_consumption.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// A gain or loss smaller than this is returned as none, so that rounding in the proportional basis
// yields no tiny gains.
constexpr double closeToZero = 1e-9;

}  // namespace

std::shared_ptr<const Income> distributionIncome(const EntityPtr& source, std::string id, std::string name,
                                                 double amount, const DateTime& time, std::string sourceName) {
  return std::make_shared<const Income>(IncomeParams{
      .flow = {.id = std::move(id),
               .name = std::move(name),
               .value = amount,
               .annualAmount = amount,
               .frequency = Frequency::oneTime,
               .generatedFrom = source,
               .startDate = time,
               .endDate = time},
      .type = IncomeType::customIncome,
      .sourceName = std::move(sourceName),
  });
}

// The id depends on the holding alone, so two sales of one holding give cash entities of the same
// id.
BasicEntity saleCashEntity(const EntityPtr& holding, double proceeds) {
  return BasicEntity::cash(holding->id + "_cash_from_sale", "Cash from Sale for " + holding->name, proceeds,
                           Frequency::monthly, holding);
}

BasicEntity realisedGainEntity(const EntityPtr& holding, double gain, bool shortTerm) {
  return BasicEntity::capitalGain(realisedGainId(*holding, shortTerm), realisedGainName(*holding, shortTerm), gain,
                                  Frequency::annual, holding);
}

// The term is part of the id, which keeps the two gains of a single sale apart.
std::string realisedGainId(const Entity& holding, bool shortTerm) {
  return holding.id + (shortTerm ? "_capital_gain_from_sale_short_term" : "_capital_gain_from_sale_long_term");
}

std::string realisedGainName(const Entity& holding, bool shortTerm) {
  return (shortTerm ? "Short-Term Capital Gain from Sale for " : "Long-Term Capital Gain from Sale for ") +
         holding.name;
}

namespace {

// Where a sale finds the holding's tables: by id, or by the handle of a held entry.
class SaleTables {
 public:
  SaleTables(RunState& state, const EntityPtr& entry, const HeldEntry* held)
      : state_(state), entry_(entry), held_(held) {}

  // A null result sends sell down its copying path.
  BasicEntity* writableHolding(PreviewAccrualProfiles& profiles) const {
    if (const std::optional<HoldingHandle> handle = knownHandle()) {
      return profiles.writableHolding(state_.holdingLedgers.sharedTable(), *handle, entry_);
    }
    return profiles.writableHolding(entry_);
  }
  // The result refers to the stored basis, and sell lowers it through that reference. A known
  // handle offers the place where the basis last stood; if that finds nothing, the id is looked up
  // afresh.
  double& basis() const {
    if (const std::optional<HoldingHandle> handle = knownHandle()) {
      if (double* found = state_.valuesById.find(entry_->id, state_.holdingLedgers.table().basisPlace(*handle))) {
        return *found;
      }
    }
    return state_.valuesById[entry_->id];
  }
  // Needs a handle and numbers the id if it has none, so sell asks for it only when the sale uses
  // the ledger.
  HoldingPeriodLedger& ledger() const { return state_.holdingLedgers[handle()]; }
  void eraseLedger() const { state_.holdingLedgers.erase(handle()); }
  void replaceEntity(EntityPtr entity) const {
    if (held_ != nullptr) {
      held_->slot = std::move(entity);
    } else {
      // The entry may be a mere copy of the slot, so the slot is found by id. That id is read out
      // of the entity being replaced, which sell keeps alive meanwhile.
      state_.entitiesById.insertOrAssign(entry_->id, std::move(entity));
    }
  }

 private:
  std::optional<HoldingHandle> knownHandle() const { return held_ ? held_->handle : std::nullopt; }
  HoldingHandle handle() const {
    if (const std::optional<HoldingHandle> known = knownHandle()) return *known;
    const HoldingHandle made = state_.holdingLedgers.table().intern(entry_->id);
    // The handle member is a reference, so this stores the number with the caller, and its next
    // sale need not hash the id.
    if (held_ != nullptr) held_->handle = made;
    return made;
  }

  RunState& state_;
  // May be the slot itself, in which case it names the new copy once replaceEntity has run. The id
  // is the same, so eraseLedger still finds the ledger.
  const EntityPtr& entry_;
  const HeldEntry* held_;
};

HoldingSale sell(RunState& state, const EntityPtr& entry, const HeldEntry* held, const DateTime& time, double amount,
                 bool usesLedger, PreviewAccrualProfiles* leanProfiles) {
  const auto* sold = dynCast<BasicEntity>(entry.get());
  if (sold == nullptr || amount <= holdingSaleTolerance) return {};
  // Kept as a number because the entity may be changed in place before the ledger needs the old
  // value.
  const double value = sold->value;
  const double proceeds = std::max(0.0, std::min(amount, value));
  // The cap can bring a large request under the tolerance: asking 500 of a holding worth 0.004
  // sells nothing.
  if (proceeds <= holdingSaleTolerance) return {};
  const SaleTables tables(state, entry, held);
  BasicEntity* writable = leanProfiles ? tables.writableHolding(*leanProfiles) : nullptr;
  // A copy takes the entity's place in the slot, which may release it: keep it alive.
  const EntityPtr kept = writable ? nullptr : entry;

  double gain = 0;
  if (value > 0) {
    double& basis = tables.basis();
    // Basis leaves in proportion to the value sold: selling 250 out of 1000 with a basis of 600
    // takes 150 of it, so the gain is 100 and 450 stays.
    const double basisSold = proceeds / value * basis;
    gain = proceeds - basisSold;
    basis = std::max(0.0, basis - basisSold);
  }

  double shortTermPart = 0;
  double longTermPart = proceeds;
  HoldingPeriodLedger* ledger = nullptr;
  if (usesLedger) {
    ledger = &tables.ledger();
    const HoldingConsumption consumed = ledger->consume(time, proceeds);
    shortTermPart = consumed.shortTermAmount;
    longTermPart = consumed.longTermAmount;
  }

  if (writable != nullptr) {
    writable->value = value - proceeds;
  } else {
    tables.replaceEntity(std::make_shared<BasicEntity>(sold->copyWith({.value = value - proceeds})));
  }
  if (ledger != nullptr) {
    ledger->normalizeTo(value - proceeds);
    // Comes last, since the ledger pointer must not be used once its entry is erased.
    if (ledger->isDepleted()) tables.eraseLedger();
  }

  HoldingSale sale{.proceeds = proceeds};
  if (std::abs(gain) < closeToZero) return sale;
  const double heldAmount = shortTermPart + longTermPart;
  // The gain follows the mix of value consumed: 50 short-term and 200 long-term with a gain of 100
  // give 20 and 80. A loss splits the same way. If the ledger gave next to nothing, the whole gain
  // is long-term.
  sale.shortTermGain = heldAmount > holdingSaleTolerance ? shortTermPart / heldAmount * gain : 0;
  sale.longTermGain = gain - sale.shortTermGain;
  return sale;
}

}  // namespace

HoldingSale sellFromHolding(RunState& state, const EntityPtr& entry, const DateTime& time, double amount,
                            bool usesLedger, PreviewAccrualProfiles* leanProfiles) {
  return sell(state, entry, nullptr, time, amount, usesLedger, leanProfiles);
}

// The held entry is passed by value, but its members are references, so the new slot content and
// handle reach the caller.
HoldingSale sellFromHolding(RunState& state, HeldEntry held, const DateTime& time, double amount, bool usesLedger,
                            PreviewAccrualProfiles* leanProfiles) {
  return sell(state, held.slot, &held, time, amount, usesLedger, leanProfiles);
}

}  // namespace kestrova::engine
