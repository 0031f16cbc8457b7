/*
 * Sells part of one holding in a run's state and builds the entities that report a sale or a
 * distribution. The sale reads the holding's value once, then updates cost basis, ledger and value
 * in that order, and returns plain amounts. It creates no entities itself: proceeds and gains go
 * back to the caller, and the builders here take such amounts as arguments.
 */
#include "engine/runner/state/holding_sales.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/runner/state/holding_consumption.h"
#include "engine/state/casting.h"

namespace kestrova::engine {
namespace {

// A gain or loss smaller than this is reported as zero, though value, basis and ledger have
// already changed.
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

BasicEntity saleCashEntity(const EntityPtr& holding, double proceeds) {
  return BasicEntity::cash(holding->id + "_cash_from_sale", "Cash from Sale for " + holding->name, proceeds,
                           Frequency::monthly, holding);
}

BasicEntity realisedGainEntity(const EntityPtr& holding, double gain, bool shortTerm) {
  return BasicEntity::capitalGain(realisedGainId(*holding, shortTerm), realisedGainName(*holding, shortTerm), gain,
                                  Frequency::annual, holding);
}

std::string realisedGainId(const Entity& holding, bool shortTerm) {
  const std::string_view ending = realisedGainIdEnding(shortTerm);
  std::string id;
  id.reserve(holding.id.size() + 1 + ending.size());
  return id.append(holding.id).append(1, '_').append(ending);
}

std::string_view realisedGainIdEnding(bool shortTerm) {
  return shortTerm ? "capital_gain_from_sale_short_term" : "capital_gain_from_sale_long_term";
}

std::string realisedGainName(const Entity& holding, bool shortTerm) {
  return (shortTerm ? "Short-Term Capital Gain from Sale for " : "Long-Term Capital Gain from Sale for ") +
         holding.name;
}

HoldingSale sellFromHolding(RunState& state, EntityHandle holding, const DateTime& time, double amount,
                            bool usesLedger) {
  RunEntities& entities = state.entities;
  if (dynCast<BasicEntity>(&entities.fields(holding)) == nullptr || amount <= holdingSaleTolerance) return {};
  const double value = entities.value(holding);
  const double proceeds = std::max(0.0, std::min(amount, value));
  if (proceeds <= holdingSaleTolerance) return {};

  double gain = 0;
  if (value > 0) {
    double& basis = entities.costBasisEntry(holding);
    // Basis leaves in proportion to the value sold: 600 of 1000 on a basis of 900 takes 540, so
    // the gain is 60 and 360 stays.
    const double basisSold = proceeds / value * basis;
    gain = proceeds - basisSold;
    basis = std::max(0.0, basis - basisSold);
  }

  double shortTermPart = 0;
  double longTermPart = proceeds;
  HoldingPeriodLedger* ledger = nullptr;
  if (usesLedger) {
    ledger = &entities.ledgerEntry(holding);
    const HoldingConsumption consumed = ledger->consume(time, proceeds);
    shortTermPart = consumed.shortTermAmount;
    longTermPart = consumed.longTermAmount;
  }

  entities.setValue(holding, value - proceeds);
  if (ledger != nullptr) {
    // The ledger's total can differ from the holding's value. With 900 in the ledger against a
    // value of 1000, selling 600 leaves 300, which this raises to 400 as long-term value.
    ledger->normalizeTo(value - proceeds);
    if (ledger->isDepleted()) entities.eraseLedger(holding);
  }

  HoldingSale sale{.proceeds = proceeds};
  if (std::abs(gain) < closeToZero) return sale;
  const double heldAmount = shortTermPart + longTermPart;
  // Divides by what the ledger gave up, which may be less than the proceeds. Parts of 150 short
  // and 450 long split a gain of 60 into 15 and 45; if the ledger gave a cent or less, the whole
  // gain is long-term.
  sale.shortTermGain = heldAmount > holdingSaleTolerance ? shortTermPart / heldAmount * gain : 0;
  sale.longTermGain = gain - sale.shortTermGain;
  return sale;
}

}  // namespace kestrova::engine
