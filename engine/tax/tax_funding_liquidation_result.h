#pragma once

namespace kestrova::engine {

// What paying a tax bill out of the portfolio produced, beyond the cash it took.
struct TaxFundingLiquidationResult {
  // Proceeds of the holdings sold; cash taken directly is not counted.
  double soldAmount = 0;
  // Money drawn out of tax-deferred accounts, as cash or by sales: ordinary income.
  double taxDeferredAmount = 0;
  // The part of taxDeferredAmount that owes the early-distribution tax.
  double earlyDistributionAmount = 0;
  // Gains realised by sales of holdings in taxable accounts; negative for a loss.
  double shortTermGain = 0;
  double longTermGain = 0;

  TaxFundingLiquidationResult& operator+=(const TaxFundingLiquidationResult& other) {
    soldAmount += other.soldAmount;
    taxDeferredAmount += other.taxDeferredAmount;
    earlyDistributionAmount += other.earlyDistributionAmount;
    shortTermGain += other.shortTermGain;
    longTermGain += other.longTermGain;
    return *this;
  }
};

}  // namespace kestrova::engine
