#pragma once

#include <optional>
#include <string>

namespace kestrova::engine {

// What one cash policy pass did that the year's tax settlement must count.
struct CashPolicySettlementEffects {
  // Sold out of tax-deferred accounts.
  double taxDeferredAmount = 0;
  // Estimated gains of the sales out of taxable accounts.
  double shortTermGain = 0;
  double longTermGain = 0;
  // The owner of the traditional 401(k) the surplus went into, and the amount it received.
  std::optional<std::string> contributionUserId;
  double contributionAmount = 0;

  bool operator==(const CashPolicySettlementEffects&) const = default;
};

}  // namespace kestrova::engine
