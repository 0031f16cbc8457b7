#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"
#include "engine/plan/cash_management_policy.h"

// What the cash policy editor holds while the user edits a plan's cash band, and the policy it
// makes of it. Pure.
namespace kestrova::ui {

struct CashPolicyDraft {
  // Plain numbers as typed; empty for no boundary.
  QString minimum;
  QString maximum;
  // Never doNothing: a policy without a minimum loads its choice as retainIncome.
  engine::CashShortfallAction shortfall = engine::CashShortfallAction::retainIncome;
  bool strict = false;
  // In the order they were ticked.
  std::vector<std::string> sales;
  std::optional<std::string> transferCashEntityId;
  std::optional<std::string> surplusAccountId;
  std::optional<engine::DateTime> inflationBaseDate;

  bool hasMinimum() const { return !minimum.trimmed().isEmpty(); }
  bool hasMaximum() const { return !maximum.trimmed().isEmpty(); }
  bool sellsToRestoreMinimum() const {
    return hasMinimum() && shortfall == engine::CashShortfallAction::sellInvestments;
  }
};

// The draft of a stored policy: its boundaries as shortest decimal texts ("5000.0").
CashPolicyDraft cashPolicyDraftOf(const engine::CashRangePolicy& policy);

// The policy of the draft, checked by the engine's cash policy registry. Throws
// UserInputValidationError with the user's wording for a refusal it knows ("Enter a valid cash
// amount.", "Cash minimum must not exceed maximum.", ...); other errors pass through.
engine::CashRangePolicy cashPolicyOf(const CashPolicyDraft& draft, const engine::DateTime& defaultInflationBaseDate);

// The simplified editor's draft and policy: only the two boundaries, "0" shown for no minimum
// and a minimum of 0 saved as none; below the minimum future income is kept, above the maximum
// nothing is done, no account is named, and the amounts follow inflation from
// `inflationBaseDate`. Refused as cashPolicyOf refuses.
CashPolicyDraft simplifiedCashPolicyDraftOf(const engine::CashRangePolicy& policy);
engine::CashRangePolicy simplifiedCashPolicyOf(const CashPolicyDraft& draft, const engine::DateTime& inflationBaseDate);

// "No cash limits", "Min $5,000 · no maximum", "No minimum · max $80,000".
QString cashRangeSummary(const engine::CashRangePolicy& policy);

// "Min $0 · max Unbounded", "Min $5,000 · max $80,000".
QString cashReserveSummary(const engine::CashRangePolicy& policy);

// The sale account's position counted from 1 in the order of ticking; none when not ticked.
std::optional<size_t> salePosition(const CashPolicyDraft& draft, const std::string& accountId);
// The draft with the account ticked (appended) or unticked (later ones move up).
void setSale(CashPolicyDraft& draft, const std::string& accountId, bool ticked);

}  // namespace kestrova::ui
