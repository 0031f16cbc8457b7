/*
 * Grows and describes a plan's list of Roth conversion strategies. To make a new one, the accounts
 * are filtered through the two eligibility tests, a name is derived from the list, and then either
 * a fixed amount is started or the last strategy is followed. Strategies are held as const
 * objects, so a change such as the disabled flag means a new object: paramsOf() takes the common
 * fields, the caller alters them and sameKind() builds the same kind around them. Nothing is kept
 * between calls except one compiled pattern.
 */
#include "ui/editors/roth_strategies.h"

#include <QRegularExpression>
#include <algorithm>
#include <set>

namespace kestrova::ui {

namespace {

using engine::InvestmentAccountType;

// Splits a name around its last run of digits. The first group is lazy, so the run is taken whole:
// "Ladder 2030" gives "Ladder " and "2030", not "Ladder 203" and "0". The last group allows no
// digit, so "Phase 2 (high)" gives "Phase ", "2" and " (high)".
const QRegularExpression& numberedName() {
  static const QRegularExpression pattern(QStringLiteral("^(.*?)(\\d+)(\\D*)$"));
  return pattern;
}

// The digit run as a whole number; a run too long for 64 bits counts as the largest one, so the
// next name adds a number of its own instead of wrapping round.
uint64_t numberOf(const QString& digits) {
  bool ok = false;
  const uint64_t value = digits.toULongLong(&ok);
  return ok ? value : UINT64_MAX;
}

// Keeps the order of `accounts`, so front() of the result is the first eligible account in the
// caller's list. The pointers are dereferenced and must not be null.
std::vector<engine::InvestmentAccountPtr> eligible(const std::vector<engine::InvestmentAccountPtr>& accounts,
                                                   bool (*test)(const engine::InvestmentAccount&)) {
  std::vector<engine::InvestmentAccountPtr> found;
  for (const auto& account : accounts) {
    if (test(*account)) found.push_back(account);
  }
  return found;
}

bool names(const std::vector<engine::InvestmentAccountPtr>& accounts, const std::string& id) {
  return std::any_of(accounts.begin(), accounts.end(), [&](const auto& account) { return account->id == id; });
}

// Lists the common fields one by one: a field added to RothConversionParams must be added here
// too, or both callers would lose its value in the strategy they build.
engine::RothConversionParams paramsOf(const engine::RothConversionStrategy& strategy) {
  return {.strategyId = strategy.strategyId,
          .name = strategy.name,
          .sourceAccountIds = strategy.sourceAccountIds,
          .destinationAccountId = strategy.destinationAccountId,
          .startYear = strategy.startYear,
          .endYear = strategy.endYear,
          .inflationAdjusted = strategy.inflationAdjusted,
          .disabled = strategy.disabled};
}

// The strategy's kind and kind fields with other common fields.
engine::RothConversionStrategyPtr sameKind(const engine::RothConversionStrategy& strategy,
                                           engine::RothConversionParams params) {
  if (const auto* rate = dynamic_cast<const engine::EffectiveRateRothConversion*>(&strategy)) {
    return std::make_shared<const engine::EffectiveRateRothConversion>(std::move(params), rate->targetEffectiveRate,
                                                                       rate->maxAnnualConversion);
  }
  if (const auto* bracket = dynamic_cast<const engine::FillBracketRothConversion*>(&strategy)) {
    return std::make_shared<const engine::FillBracketRothConversion>(std::move(params), bracket->targetTopRate,
                                                                     bracket->maxAnnualConversion);
  }
  // A strategy of neither kind above is built as a fixed amount; if it is not a scheduled one
  // either, the cast gives null and the schedule is empty.
  const auto* scheduled = dynamic_cast<const engine::ScheduledRothConversion*>(&strategy);
  return std::make_shared<const engine::ScheduledRothConversion>(
      std::move(params), scheduled ? scheduled->schedule : std::vector<engine::RothConversionScheduleEntry>{});
}

}  // namespace

// Types not listed here do not convert, so a new account type stays out of the source lists until
// it gets a case.
bool isEligibleRothSource(const engine::InvestmentAccount& account) {
  switch (account.type) {
    case InvestmentAccountType::traditionalIRA:
    case InvestmentAccountType::traditional401k:
    case InvestmentAccountType::traditional403b:
    case InvestmentAccountType::traditional457b: return true;
    default: return false;
  }
}

bool isEligibleRothDestination(const engine::InvestmentAccount& account) {
  return account.type == InvestmentAccountType::rothIRA;
}

// Names are compared trimmed. With "A1", "A5" and "A2" the last name sets the pattern, the highest
// number under it is 5 and the result is "A6". Leading zeros are not kept: "Roth Conversion 07"
// leads to "Roth Conversion 8".
std::string nextDefaultRothName(const std::vector<engine::RothConversionStrategyPtr>& strategies) {
  if (strategies.empty()) return "Roth Conversion 1";
  std::set<QString> taken;
  for (const auto& strategy : strategies) taken.insert(QString::fromStdString(strategy->name).trimmed());
  QString base = QString::fromStdString(strategies.back()->name).trimmed();
  // For a name without a number that can be raised. Counting starts at 2 and goes on until the
  // result is free, so "Early years" beside "Early years 2" gives "Early years 3".
  const auto numberAdded = [&taken](const QString& name) {
    for (uint64_t n = 2;; ++n) {
      const QString candidate = name + QLatin1Char(' ') + QString::number(n);
      if (!taken.contains(candidate)) return candidate.toStdString();
    }
  };
  const QRegularExpressionMatch match = numberedName().match(base);
  if (!match.hasMatch()) return numberAdded(base.isEmpty() ? QStringLiteral("Roth Conversion") : base);
  const QString prefix = match.captured(1);
  const QString trailing = match.captured(3);
  uint64_t n = numberOf(match.captured(2));
  for (const QString& name : taken) {
    const QRegularExpressionMatch other = numberedName().match(name);
    // The text on both sides of the number must agree: "Phase 9 (low)" does not raise "Phase 2
    // (high)".
    if (other.hasMatch() && other.captured(1) == prefix && other.captured(3) == trailing) {
      n = std::max(n, numberOf(other.captured(2)));
    }
  }
  // The largest value has no successor, as n + 1 would wrap to 0. The whole name, digits included,
  // gets a number added instead.
  if (n == UINT64_MAX) return numberAdded(base);
  for (uint64_t next = n + 1;; ++next) {
    const QString candidate = prefix + QString::number(next) + trailing;
    if (!taken.contains(candidate)) return candidate.toStdString();
  }
}

engine::RothConversionStrategyPtr newRothStrategy(const std::vector<engine::RothConversionStrategyPtr>& strategies,
                                                  const std::vector<engine::InvestmentAccountPtr>& accounts,
                                                  std::string id, int64_t startYear) {
  const auto sources = eligible(accounts, isEligibleRothSource);
  const auto destinations = eligible(accounts, isEligibleRothDestination);
  // The same condition under which rothPrerequisiteMessage() has a message, so callers can explain
  // a null result with it.
  if (sources.empty() || destinations.empty()) return nullptr;
  const std::string name = nextDefaultRothName(strategies);
  if (strategies.empty()) {
    return std::make_shared<const engine::ScheduledRothConversion>(
        engine::RothConversionParams{.strategyId = std::move(id),
                                     .name = name,
                                     .sourceAccountIds = {sources.front()->id},
                                     .destinationAccountId = destinations.front()->id,
                                     .startYear = startYear,
                                     .endYear = startYear},
        std::vector<engine::RothConversionScheduleEntry>{{.year = startYear, .amount = 0}});
  }
  const engine::RothConversionStrategy& last = *strategies.back();
  engine::RothConversionParams params = paramsOf(last);
  params.strategyId = std::move(id);
  params.name = name;
  params.disabled = false;
  // The copied sources are added back one at a time, in their order, so that accounts deleted or
  // no longer eligible drop out.
  params.sourceAccountIds.clear();
  for (const std::string& source : last.sourceAccountIds) {
    if (names(sources, source)) params.sourceAccountIds.push_back(source);
  }
  // A new strategy has at least one source, even when none of the last one's is left.
  if (params.sourceAccountIds.empty()) params.sourceAccountIds = {sources.front()->id};
  if (!names(destinations, last.destinationAccountId)) params.destinationAccountId = destinations.front()->id;
  return sameKind(last, std::move(params));
}

// The id stays the same, so the result can take the place of the original in the plan's list.
engine::RothConversionStrategyPtr rothStrategyWithDisabled(const engine::RothConversionStrategy& strategy,
                                                           bool disabled) {
  engine::RothConversionParams params = paramsOf(strategy);
  params.disabled = disabled;
  return sameKind(strategy, std::move(params));
}

QString rothStrategiesSummary(const std::vector<engine::RothConversionStrategyPtr>& strategies) {
  if (strategies.empty()) return QStringLiteral("None");
  const auto count = static_cast<qsizetype>(strategies.size());
  const auto enabled = std::count_if(strategies.begin(), strategies.end(), [](const auto& s) { return !s->disabled; });
  QString text = QString::number(count) + (count == 1 ? QStringLiteral(" strategy") : QStringLiteral(" strategies"));
  // The second count appears just when it differs: three strategies with one disabled read "3
  // strategies · 2 enabled", three enabled ones "3 strategies".
  if (enabled != count) text += QStringLiteral(" · %1 enabled").arg(enabled);
  return text;
}

QString rothStrategyTypeLabel(const engine::RothConversionStrategy& strategy) {
  if (dynamic_cast<const engine::EffectiveRateRothConversion*>(&strategy)) return QStringLiteral("Effective Tax Rate");
  if (dynamic_cast<const engine::FillBracketRothConversion*>(&strategy)) return QStringLiteral("Fill Tax Bracket");
  return QStringLiteral("Fixed amount");
}

QString rothStrategySubtitle(const engine::RothConversionStrategy& strategy) {
  const QString start = strategy.startYear ? QString::number(*strategy.startYear) : QStringLiteral("Plan start");
  const QString end = strategy.endYear ? QString::number(*strategy.endYear) : QStringLiteral("Plan end");
  QString text = rothStrategyTypeLabel(strategy) + QStringLiteral(" • ") + start + QStringLiteral("–") + end;
  if (strategy.disabled) text += QStringLiteral(" • Disabled");
  return text;
}

std::optional<QString> rothPrerequisiteMessage(const std::vector<engine::InvestmentAccountPtr>& accounts) {
  const bool source = !eligible(accounts, isEligibleRothSource).empty();
  const bool destination = !eligible(accounts, isEligibleRothDestination).empty();
  if (source && destination) return std::nullopt;
  // The accounts are entered on Current Financials.
  if (source) return QStringLiteral("Add a Roth IRA on the Current Financials page before adding a strategy.");
  if (destination) {
    return QStringLiteral("Add a tax-deferred account on the Current Financials page before adding a strategy.");
  }
  return QStringLiteral(
      "Add a tax-deferred account and a Roth IRA on the Current Financials page before adding a strategy.");
}

}  // namespace kestrova::ui
