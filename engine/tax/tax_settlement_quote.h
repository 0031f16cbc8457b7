#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/entity.h"
#include "engine/tax/capital_loss_carryforward.h"
#include "engine/tax/tax_expense_figure.h"

namespace kestrova::engine {

class TaxCalculator;

// What a trial of a settlement keeps of what it is priced with besides its figures.
enum class TaxSettlementOutput {
  figuresOnly,
  // The expenses as figures, for a calculator that keeps them (TaxCalculator::keepsExpenseFigures).
  withExpenseFigures,
  // The tax entities without their details.
  withBareEntities,
};

// A year's calculator's price of one trial of the year's settlement.
struct TaxSettlementQuote {
  // Income taxes plus the Medicare premium surcharge, which withholding does not offset.
  double totalLiability = 0;
  double irmaaSurcharge = 0;
  std::optional<double> taxableOrdinaryIncome;
  std::optional<double> federalAgi;
  std::optional<double> federalCapitalGainOrLoss;
  CapitalLossCarryforward capitalLossCarryforward;
  std::optional<std::string> stateCapitalLossCarryforwardRegion;
  CapitalLossCarryforward stateCapitalLossCarryforward;
  // What the trial's output kept, or the calculator made along with the figures anyway.
  std::optional<std::vector<EntityPtr>> taxEntities;
  std::optional<TaxExpenseFigures> expenseFigures;
  // What the calculator that priced the trial reads to make its entities or figures later;
  // opaque to everyone else.
  std::shared_ptr<const void> basis;
  // That calculator, when it is not the one the trial was asked of.
  std::shared_ptr<const TaxCalculator> pricedBy;

  double incomeTaxLiability() const { return std::max(0.0, totalLiability - irmaaSurcharge); }
};

}  // namespace kestrova::engine
