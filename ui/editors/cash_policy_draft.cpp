/*
 * Converts cash range policies to the texts and choices a form edits, and back. There are two
 * pairs of conversions, a full one and a simplified one that works with the two boundaries alone;
 * both ways back read the texts with boundaryOf() and end in checked(), so a refused policy is
 * thrown and not returned. The remaining functions describe a policy in one line and keep the
 * order in which accounts are sold.
 */
#include "ui/editors/cash_policy_draft.h"

#include <algorithm>

#include "app/shaping/formatting.h"
#include "app/shaping/projection_messages.h"
#include "app/shaping/user_input_validation_error.h"
#include "engine/base/errors.h"
#include "engine/base/numbers.h"
#include "engine/plan/cash_policy_registry.h"

namespace kestrova::ui {

namespace {

QString amountText(const std::optional<double>& amount) {
  return amount ? QString::fromStdString(engine::doubleText(*amount)) : QString();
}

// Blank text means no boundary, which is different from 0. Commas are dropped wherever they stand,
// so "1,250.50" gives 1250.5, while a lone "," leaves nothing to read and is refused.
std::optional<double> boundaryOf(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  // remove() changes the string in place, so it works on a copy of the constant text.
  const double value = QString(trimmed).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
  if (!ok) throw app::UserInputValidationError("Enter a valid cash amount.");
  return value;
}

QString money(double amount) {
  return QString::fromStdString(app::formatCurrency(amount));
}

// The policy once the engine's registry accepts it, its refusals in the user's words.
engine::CashRangePolicy checked(engine::CashRangePolicy policy) {
  // resolve() is called for its refusal; its result is not used. An error already worded for the
  // user passes unchanged, and an ArgumentError without a matching message goes on as it was
  // thrown.
  try {
    engine::CashPolicyRegistry::instance().resolve(policy);
  } catch (const app::UserInputValidationError&) {
    throw;
  } catch (const engine::ArgumentError& error) {
    if (const std::optional<std::string> message = app::cashPolicyValidationMessage(error.what())) {
      throw app::UserInputValidationError(*message);
    }
    throw;
  }
  return policy;
}

}  // namespace

// The draft holds a real shortfall action even if the policy has none. cashPolicyOf() turns it
// back into doNothing as long as the minimum is blank.
CashPolicyDraft cashPolicyDraftOf(const engine::CashRangePolicy& policy) {
  return {.minimum = amountText(policy.minimum),
          .maximum = amountText(policy.maximum),
          .shortfall = policy.shortfallAction == engine::CashShortfallAction::doNothing
                           ? engine::CashShortfallAction::retainIncome
                           : policy.shortfallAction,
          .strict = policy.strictMinimum,
          .sales = policy.sellAccountIds,
          .transferCashEntityId = policy.cashEntityId,
          .surplusAccountId = policy.investmentAccountId,
          .inflationBaseDate = policy.inflationBaseDate};
}

// The boundaries decide the actions: without a minimum there is no shortfall action, and a maximum
// means investing the surplus. A typed "0" counts as a minimum here, since the test is for
// presence and not for the amount.
engine::CashRangePolicy cashPolicyOf(const CashPolicyDraft& draft, const engine::DateTime& defaultInflationBaseDate) {
  const std::optional<double> minimum = boundaryOf(draft.minimum);
  const std::optional<double> maximum = boundaryOf(draft.maximum);
  return checked({.minimum = minimum,
                  .maximum = maximum,
                  .shortfallAction = minimum ? draft.shortfall : engine::CashShortfallAction::doNothing,
                  .surplusAction = maximum ? engine::CashSurplusAction::invest : engine::CashSurplusAction::doNothing,
                  .isInflationAdjusted = true,
                  .inflationBaseDate = draft.inflationBaseDate.value_or(defaultInflationBaseDate),
                  .sellAccountIds = draft.sales,
                  .cashEntityId = draft.transferCashEntityId,
                  .investmentAccountId = draft.surplusAccountId,
                  .strictMinimum = draft.strict});
}

// A missing minimum is shown as "0", but a missing maximum stays blank. The other draft fields
// keep their defaults.
CashPolicyDraft simplifiedCashPolicyDraftOf(const engine::CashRangePolicy& policy) {
  return {.minimum = policy.minimum ? amountText(policy.minimum) : QStringLiteral("0"),
          .maximum = amountText(policy.maximum)};
}

engine::CashRangePolicy simplifiedCashPolicyOf(const CashPolicyDraft& draft,
                                               const engine::DateTime& inflationBaseDate) {
  std::optional<double> minimum = boundaryOf(draft.minimum);
  const std::optional<double> maximum = boundaryOf(draft.maximum);
  // Undoes the "0" shown for a missing minimum, so 0 and blank both end as no minimum.
  if (minimum == 0.0) minimum.reset();
  return checked({.minimum = minimum,
                  .maximum = maximum,
                  .shortfallAction = engine::CashShortfallAction::retainIncome,
                  .surplusAction = engine::CashSurplusAction::doNothing,
                  .isInflationAdjusted = true,
                  .inflationBaseDate = inflationBaseDate});
}

QString cashRangeSummary(const engine::CashRangePolicy& policy) {
  if (!policy.minimum && !policy.maximum) return QStringLiteral("No cash limits");
  const QString minimum =
      policy.minimum ? QStringLiteral("Min ") + money(*policy.minimum) : QStringLiteral("No minimum");
  const QString maximum =
      policy.maximum ? QStringLiteral("max ") + money(*policy.maximum) : QStringLiteral("no maximum");
  return minimum + QStringLiteral(" · ") + maximum;
}

// Shows a missing minimum as an amount of zero, where cashRangeSummary() says that there is none.
QString cashReserveSummary(const engine::CashRangePolicy& policy) {
  return QStringLiteral("Min ") + money(policy.minimum.value_or(0)) + QStringLiteral(" · max ") +
         (policy.maximum ? money(*policy.maximum) : QStringLiteral("Unbounded"));
}

// Counts from 1: with sales a, b, account b is at 2. None if the account is not to be sold.
std::optional<size_t> salePosition(const CashPolicyDraft& draft, const std::string& accountId) {
  const auto found = std::find(draft.sales.begin(), draft.sales.end(), accountId);
  if (found == draft.sales.end()) return std::nullopt;
  return static_cast<size_t>(found - draft.sales.begin()) + 1;
}

// Erasing first avoids duplicates, and an account ticked again goes to the end. Unticking a in a,
// b, c moves b to position 1.
void setSale(CashPolicyDraft& draft, const std::string& accountId, bool ticked) {
  std::erase(draft.sales, accountId);
  if (ticked) draft.sales.push_back(accountId);
}

}  // namespace kestrova::ui
