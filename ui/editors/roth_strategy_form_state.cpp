/*
 * Carries a Roth conversion strategy into an editable form and back. rothFormStateOf() turns the
 * stored values into texts and choices, the error functions judge the state as it is edited, and
 * rothStrategyOf() runs those same checks again before it builds a new strategy. Number texts are
 * read through numberIn() in both the checks and the conversion, so a text that passes a check
 * also converts. Everything works on the values passed in; the form state is never changed here.
 */
#include "ui/editors/roth_strategy_form_state.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "engine/base/numbers.h"
#include "ui/editors/roth_strategies.h"

namespace kestrova::ui {

namespace {

// Fractions in rising order. rothTopRateChoices() sorts only when it adds a rate, so the order
// here is the order offered.
constexpr double topRates[] = {0.1, 0.12, 0.22, 0.24, 0.32, 0.35, 0.37};

std::optional<double> numberIn(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString wholeDollars(double amount) {
  return QString::number(engine::roundToInt64(amount));
}

// None stands for no maximum. An unreadable text would give the same result, so
// rothMaxConversionError() has to be asked first, as rothStrategyOf() does.
std::optional<double> maximumOf(const RothStrategyFormState& state) {
  if (state.maxConversion.trimmed().isEmpty()) return std::nullopt;
  return numberIn(state.maxConversion);
}

}  // namespace

RothStrategyFormState rothFormStateOf(const engine::RothConversionStrategy& strategy, int64_t planStartYear,
                                      const std::vector<engine::InvestmentAccountPtr>& accounts) {
  // The amount starts at "0" for all kinds, so a switch to a fixed amount begins with a valid
  // field. The effective rate stays blank unless the strategy has one, and a blank rate is an
  // error once that kind is chosen.
  RothStrategyFormState state{.name = QString::fromStdString(strategy.name),
                              .annualAmount = QStringLiteral("0"),
                              .inflationAdjusted = strategy.inflationAdjusted};
  std::optional<double> maximum;
  if (const auto* rate = dynamic_cast<const engine::EffectiveRateRothConversion*>(&strategy)) {
    state.kind = RothStrategyKind::effectiveRate;
    state.targetEffectiveRate = formatRothRatePercent(rate->targetEffectiveRate);
    maximum = rate->maxAnnualConversion;
  } else if (const auto* bracket = dynamic_cast<const engine::FillBracketRothConversion*>(&strategy)) {
    state.kind = RothStrategyKind::fillBracket;
    state.targetTopRate = bracket->targetTopRate;
    maximum = bracket->maxAnnualConversion;
  } else if (const auto* scheduled = dynamic_cast<const engine::ScheduledRothConversion*>(&strategy)) {
    // The form holds a single yearly amount, taken from the first entry; rothStrategyOf() writes
    // it for each year of the range.
    if (!scheduled->schedule.empty()) state.annualAmount = wholeDollars(scheduled->schedule.front().amount);
  }
  if (maximum) state.maxConversion = wholeDollars(*maximum);
  state.startYear = strategy.startYear.value_or(planStartYear);
  // Uses the start year resolved on the line before, so the order of the two matters: with both
  // years open and a plan start of 2026, the range is 2026 to 2026.
  state.endYear = strategy.endYear.value_or(state.startYear);

  std::vector<engine::InvestmentAccountPtr> sources;
  for (const auto& account : accounts) {
    if (isEligibleRothSource(*account)) sources.push_back(account);
  }
  const auto accountOf = [&sources](const std::string& id) -> engine::InvestmentAccountPtr {
    const auto found = std::find_if(sources.begin(), sources.end(), [&](const auto& a) { return a->id == id; });
    return found == sources.end() ? nullptr : *found;
  };
  // Selected sources go in first, each id once. With accounts "ira" and "k401" and the stored
  // sources "k401", "gone", "k401", the list becomes "k401" selected, then "ira" unselected from
  // the loop below. Saving follows this order, so the strategy's own order survives.
  for (const std::string& id : strategy.sourceAccountIds) {
    const engine::InvestmentAccountPtr account = accountOf(id);
    const bool listed = std::any_of(state.sources.begin(), state.sources.end(),
                                    [&](const RothSourceEntry& entry) { return entry.accountId == id; });
    if (account && !listed) state.sources.push_back({id, QString::fromStdString(account->name), true});
  }
  for (const auto& account : sources) {
    const bool listed = std::any_of(state.sources.begin(), state.sources.end(),
                                    [&](const RothSourceEntry& entry) { return entry.accountId == account->id; });
    if (!listed) state.sources.push_back({account->id, QString::fromStdString(account->name), false});
  }
  std::optional<std::string> firstDestination;
  for (const auto& account : accounts) {
    if (!isEligibleRothDestination(*account)) continue;
    if (!firstDestination) firstDestination = account->id;
    // The stored destination is kept only while it is an eligible account in the list; otherwise
    // the first eligible one is preset. With none at all it stays empty and rothStrategyOf() gives
    // null.
    if (account->id == strategy.destinationAccountId) state.destination = account->id;
  }
  if (!state.destination) state.destination = firstDestination;
  return state;
}

QString formatRothRatePercent(double rate) {
  QString text = QString::fromStdString(engine::fixedText(rate * 100, 2));
  // Without this test a text such as "10" would lose its own zero. With a point, "22.50" becomes
  // "22.5" and "15.00" becomes "15", the point going with the zeros.
  if (text.contains(QLatin1Char('.'))) {
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    text.remove(trailing);
  }
  return text;
}

double parseRothRatePercent(const QString& text) {
  const std::optional<double> points = numberIn(text);
  if (!points) return 0;
  // Out-of-range points are held at the ends: "150" gives 1 and "-5" gives 0. The form's own check
  // refuses such texts before a save.
  return std::clamp(*points / 100, 0.0, 1.0);
}

std::optional<QString> rothNameError(const RothStrategyFormState& state) {
  if (state.name.trimmed().isEmpty()) return QStringLiteral("Name is required.");
  return std::nullopt;
}

std::optional<QString> rothAnnualAmountError(const RothStrategyFormState& state) {
  // A field of another kind is not judged, so text left in it cannot block the save. The rate and
  // maximum checks do the same.
  if (state.kind != RothStrategyKind::scheduled) return std::nullopt;
  const std::optional<double> amount = numberIn(state.annualAmount);
  if (!amount || *amount < 0) return QStringLiteral("Enter an amount of 0 or more.");
  return std::nullopt;
}

std::optional<QString> rothEffectiveRateError(const RothStrategyFormState& state) {
  if (state.kind != RothStrategyKind::effectiveRate) return std::nullopt;
  const std::optional<double> rate = numberIn(state.targetEffectiveRate);
  // Compared in percent points as typed, not as the stored fraction.
  if (!rate || *rate < 0 || *rate > 100) return QStringLiteral("Enter a rate from 0% to 100%.");
  return std::nullopt;
}

std::optional<QString> rothMaxConversionError(const RothStrategyFormState& state) {
  if (state.kind == RothStrategyKind::scheduled || state.maxConversion.trimmed().isEmpty()) return std::nullopt;
  const std::optional<double> maximum = numberIn(state.maxConversion);
  if (!maximum || *maximum < 0) return QStringLiteral("Enter an amount of 0 or more, or leave blank.");
  return std::nullopt;
}

std::optional<QString> rothSourcesError(const RothStrategyFormState& state) {
  const bool any = std::any_of(state.sources.begin(), state.sources.end(), [](const auto& s) { return s.selected; });
  if (!any) return QStringLiteral("Select at least one source account.");
  return std::nullopt;
}

engine::RothConversionStrategyPtr rothStrategyOf(const RothStrategyFormState& state,
                                                 const engine::RothConversionStrategy& original) {
  if (rothNameError(state) || rothAnnualAmountError(state) || rothEffectiveRateError(state) ||
      rothMaxConversionError(state) || rothSourcesError(state) || !state.destination ||
      state.endYear < state.startYear) {
    return nullptr;
  }
  engine::RothConversionParams params{.strategyId = original.strategyId,
                                      .name = state.name.trimmed().toStdString(),
                                      .destinationAccountId = *state.destination,
                                      .startYear = state.startYear,
                                      .endYear = state.endYear,
                                      .inflationAdjusted = state.inflationAdjusted,
                                      .disabled = original.disabled};
  for (const RothSourceEntry& source : state.sources) {
    if (source.selected) params.sourceAccountIds.push_back(source.accountId);
  }
  switch (state.kind) {
    case RothStrategyKind::fillBracket:
      return std::make_shared<const engine::FillBracketRothConversion>(std::move(params), state.targetTopRate,
                                                                       maximumOf(state));
    case RothStrategyKind::effectiveRate:
      return std::make_shared<const engine::EffectiveRateRothConversion>(
          std::move(params), parseRothRatePercent(state.targetEffectiveRate), maximumOf(state));
    case RothStrategyKind::scheduled: break;
  }
  // There is a number to dereference, because rothAnnualAmountError() has already turned away
  // texts without one for this kind.
  const double amount = *numberIn(state.annualAmount);
  std::vector<engine::RothConversionScheduleEntry> schedule;
  // Both ends count: 2027 to 2029 at 5000 makes three entries of 5000. The year check above leaves
  // at least one.
  for (int64_t year = state.startYear; year <= state.endYear; ++year) schedule.push_back({year, amount});
  return std::make_shared<const engine::ScheduledRothConversion>(std::move(params), std::move(schedule));
}

std::vector<double> rothTopRateChoices(double current) {
  std::vector<double> rates(std::begin(topRates), std::end(topRates));
  // The tolerance lets a stored rate with rounding noise match its listed one instead of appearing
  // twice. A rate of 0.28 matches none and is sorted in between 0.24 and 0.32.
  const bool listed =
      std::any_of(rates.begin(), rates.end(), [&](double rate) { return std::abs(rate - current) < 0.0001; });
  if (!listed) {
    rates.push_back(current);
    std::sort(rates.begin(), rates.end());
  }
  return rates;
}

int64_t rothFirstSelectableYear(int64_t planStartYear, int64_t planEndYear, int64_t currentYear) {
  // Otherwise the later year below would lie past the plan's end. In 2026, a plan of 2020 to 2024
  // gives 2020, one of 2020 to 2050 gives 2026 and one of 2030 to 2060 gives 2030.
  if (planEndYear < currentYear) return planStartYear;
  return std::max(currentYear, planStartYear);
}

}  // namespace kestrova::ui
