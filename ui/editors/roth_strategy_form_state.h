#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/investment_account.h"

// What the Roth conversion strategy form holds while the user edits one strategy, its checks
// and the strategy it makes. Pure.
namespace kestrova::ui {

enum class RothStrategyKind { scheduled, fillBracket, effectiveRate };

struct RothSourceEntry {
  std::string accountId;
  QString accountName;
  bool selected = false;

  bool operator==(const RothSourceEntry&) const = default;
};

struct RothStrategyFormState {
  QString name;
  QString annualAmount;
  QString maxConversion;
  QString targetEffectiveRate;
  RothStrategyKind kind = RothStrategyKind::scheduled;
  double targetTopRate = 0.22;
  bool inflationAdjusted = false;
  int64_t startYear = 0;
  int64_t endYear = 0;
  // Selected sources first in the strategy's order, then every other eligible source.
  std::vector<RothSourceEntry> sources;
  std::optional<std::string> destination;

  bool operator==(const RothStrategyFormState&) const = default;
};

// The form's state of a stored strategy: amounts to whole dollars, years made explicit (an open
// end is the start year), sources that are no longer eligible dropped.
RothStrategyFormState rothFormStateOf(const engine::RothConversionStrategy& strategy, int64_t planStartYear,
                                      const std::vector<engine::InvestmentAccountPtr>& accounts);

// "15" for 0.15, "22.5", "12.34", "0".
QString formatRothRatePercent(double rate);
// The percent text as a fraction within 0 and 1; 0 for a text that is no number.
double parseRothRatePercent(const QString& text);

// The message of each field, none while it is fine.
std::optional<QString> rothNameError(const RothStrategyFormState& state);
std::optional<QString> rothAnnualAmountError(const RothStrategyFormState& state);
std::optional<QString> rothEffectiveRateError(const RothStrategyFormState& state);
std::optional<QString> rothMaxConversionError(const RothStrategyFormState& state);
std::optional<QString> rothSourcesError(const RothStrategyFormState& state);

// The strategy the state makes, keeping `original`'s id and disabled flag; none while a field is
// wrong, no destination is chosen or the years are out of order.
engine::RothConversionStrategyPtr rothStrategyOf(const RothStrategyFormState& state,
                                                 const engine::RothConversionStrategy& original);

// The rates "Target top tax rate" offers, a stored rate that is none of them among them.
std::vector<double> rothTopRateChoices(double current);

// The first year the range may start: the plan's start when the plan ends before this year,
// else the later of this year and the plan's start.
int64_t rothFirstSelectableYear(int64_t planStartYear, int64_t planEndYear, int64_t currentYear);

}  // namespace kestrova::ui
