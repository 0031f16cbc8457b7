#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/plan/financial_plan.h"
#include "engine/state/investment_account.h"

// The plan's Roth conversion strategies as the list shows and grows them. Pure.
namespace kestrova::ui {

// Traditional IRAs, 401(k)s, 403(b)s and 457(b)s convert; a Roth IRA receives.
bool isEligibleRothSource(const engine::InvestmentAccount& account);
bool isEligibleRothDestination(const engine::InvestmentAccount& account);

// The name after the last strategy's: its last number raised past every name of the same
// pattern ("Ladder 2030" → "Ladder 2031"), else " 2", " 3" ... added; "Roth Conversion 1" for
// the first.
std::string nextDefaultRothName(const std::vector<engine::RothConversionStrategyPtr>& strategies);

// A new strategy after the list's last one: the first a fixed amount of 0 for the start year
// only, from the first eligible source into the first eligible destination; later ones the last
// one's kind, years and sources that are still eligible. None without an eligible source and
// destination.
engine::RothConversionStrategyPtr newRothStrategy(const std::vector<engine::RothConversionStrategyPtr>& strategies,
                                                  const std::vector<engine::InvestmentAccountPtr>& accounts,
                                                  std::string id, int64_t startYear);

// The strategy with only its disabled flag changed.
engine::RothConversionStrategyPtr rothStrategyWithDisabled(const engine::RothConversionStrategy& strategy,
                                                           bool disabled);

// "None", "1 strategy", "3 strategies · 2 enabled".
QString rothStrategiesSummary(const std::vector<engine::RothConversionStrategyPtr>& strategies);
// "Fixed amount", "Fill Tax Bracket", "Effective Tax Rate".
QString rothStrategyTypeLabel(const engine::RothConversionStrategy& strategy);
// "Fixed amount • 2027–2031 • Disabled", "Fill Tax Bracket • Plan start–Plan end".
QString rothStrategySubtitle(const engine::RothConversionStrategy& strategy);
// What is missing before a strategy can be added, or none.
std::optional<QString> rothPrerequisiteMessage(const std::vector<engine::InvestmentAccountPtr>& accounts);

}  // namespace kestrova::ui
