#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/state/entity.h"
#include "engine/tax/capital_loss_carryforward.h"
#include "engine/tax/tax_expense_figure.h"

namespace kestrova::engine {

// A dry run of one year's tax settlement: the liability consistent with the income its own
// funding produces, and how it would be paid.
struct TaxSettlementPreview {
  // False when the amount to pay could not be funded.
  bool isFundable = true;
  // The final computation's tax entities when the caller keeps derived entities, else empty.
  std::vector<EntityPtr> taxEntities;
  // In their place, the expenses as figures, when the calculator keeps them so and the caller
  // keeps only what summaries read.
  TaxExpenseFigures taxExpenseFigures;
  // Income taxes plus the Medicare premium surcharge.
  double totalLiability = 0;
  double irmaaSurcharge = 0;
  // What the portfolio must pay, and the withholding to give back.
  double amountToPay = 0;
  double refund = 0;
  // Paid above the liability, given back once the payment is made: a tax that falls as its own
  // funding grows (a credit that starts at a threshold) can leave no payment equal to the tax of
  // its funding, and then the least payment tried that covers its tax settles the year.
  double overpayment = 0;
  // Tax-deferred money drawn and gains realised by the funding.
  double fundingOrdinaryIncome = 0;
  double fundingShortTermGain = 0;
  double fundingLongTermGain = 0;
  std::optional<double> taxableOrdinaryIncome;
  std::optional<double> federalAgi;
  std::optional<double> federalCapitalGainOrLoss;
  std::optional<std::string> stateCapitalLossCarryforwardRegion;
  CapitalLossCarryforward stateCapitalLossCarryforward;
  CapitalLossCarryforward capitalLossCarryforward;
  // The iteration the preview ended in, 1 to 32; 33 when it settled on a covering payment.
  int settlementIterations = 1;
  // When not fundable: the funding's error, kept so the tax event can raise it as it was.
  std::optional<std::string> failureMessage;
  std::exception_ptr failure;
};

}  // namespace kestrova::engine
