/*
 * Turns text typed in the simulation settings form into new settings or a refusal, and turns
 * settings back into field text, mix rows and summary lines. The edit functions leave the settings
 * they are given untouched and return a changed copy; an empty result means there is nothing to
 * save, whether the text was unusable or changed nothing. Rates and weights are stored as
 * fractions and shown as percentages. Stock mixes are also regrouped: the decile columns of a size
 * group are folded into one row for display and split evenly again when the mix is saved.
 */
#include "ui/results/simulation_settings_edits.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <set>

#include "app/shaping/decimal_text.h"
#include "app/shaping/formatting.h"
#include "app/shaping/plan_metrics.h"
#include "engine/simulation/simulation_request.h"
#include "engine/simulation/simulation_seed_stride.h"
#include "engine/state/casting.h"
#include "engine/state/investment_summary_account.h"

namespace kestrova::ui {

namespace {

using app::SimulationSettings;
using Combos = std::vector<app::HistoricalInvestmentComboSetting>;

// In percentage points: a mix totalling 99.5 to 100.5 is accepted.
constexpr double compositionTolerance = 0.5;
// Also in percentage points, since the weights are compared after being multiplied by 100.
constexpr double sameWeightTolerance = 0.0001;

QString runCountTooLarge() {
  // The limit comes from the engine's constant, so message and check cannot drift apart. The fixed
  // English locale keeps the comma grouping, as in 100,000, on any system.
  return QStringLiteral("Run count must be at most %1.")
      .arg(QLocale(QLocale::English).toString(static_cast<qlonglong>(engine::SimulationRequest::maxRunCount)));
}
QString seedTooLarge() {
  return QStringLiteral("This seed is too large for the run count.");
}

// A size group of the stock deciles and the columns it stands for.
struct StockGroup {
  const char* key;
  // Must not be empty: the group's weight is divided by the number of columns, and folding starts
  // from the first one.
  std::vector<std::string> columns;
};

const std::vector<StockGroup>& stockGroups() {
  // Static, so the pointers that groupOf hands out stay valid. The keys must match those of the
  // fixed stock rows, or a folded group would have no row to appear in.
  static const std::vector<StockGroup> groups{
      {"large_cap", {"stock_d9", "stock_d10"}},
      {"mid_cap", {"stock_d4", "stock_d5", "stock_d6", "stock_d7", "stock_d8"}},
      {"small_cap", {"stock_d1", "stock_d2", "stock_d3"}},
  };
  return groups;
}

// Null means that the key is itself a column name and needs no splitting.
const StockGroup* groupOf(const std::string& key) {
  for (const auto& group : stockGroups()) {
    if (group.key == key) return &group;
  }
  return nullptr;
}

bool isDecileColumn(const std::string& column) {
  for (const auto& group : stockGroups()) {
    if (std::find(group.columns.begin(), group.columns.end(), column) != group.columns.end()) return true;
  }
  return false;
}

const std::vector<MixEntry>& fixedStockEntries() {
  // The first two keys are column names of their own; the three size keys are groups that stand
  // for decile columns.
  static const std::vector<MixEntry> entries{
      {"sp500", QStringLiteral("S&P 500"), QStringLiteral("Percent allocated to the historical S&P 500 stock series.")},
      {"total_market", QStringLiteral("Total market"),
       QStringLiteral("Percent allocated to the historical total stock market series.")},
      {"large_cap", QStringLiteral("Large-cap"),
       QStringLiteral("Percent allocated to historical large-cap stock series.")},
      {"mid_cap", QStringLiteral("Mid-cap"), QStringLiteral("Percent allocated to historical mid-cap stock series.")},
      {"small_cap", QStringLiteral("Small-cap"),
       QStringLiteral("Percent allocated to historical small-cap stock series.")},
  };
  return entries;
}

const std::vector<MixEntry>& fixedBondEntries() {
  // Each key here is a column name, so bond mixes need no folding or splitting.
  static const std::vector<MixEntry> entries{
      {"bond_30y", QStringLiteral("30-yr bond"),
       QStringLiteral("Percent allocated to the historical 30-year bond series.")},
      {"bond_10y", QStringLiteral("10-yr bond"),
       QStringLiteral("Percent allocated to the historical 10-year bond series.")},
      {"bond_5y", QStringLiteral("5-yr bond"),
       QStringLiteral("Percent allocated to the historical 5-year bond series.")},
      {"t_bill", QStringLiteral("T-bill"), QStringLiteral("Percent allocated to the historical Treasury bill series.")},
  };
  return entries;
}

bool isFixedKey(const std::vector<MixEntry>& entries, const std::string& key) {
  return std::any_of(entries.begin(), entries.end(), [&](const MixEntry& entry) { return entry.key == key; });
}

// Takes the list by value, so the shared fixed rows are never altered. Stored columns without a
// fixed row get one at the end, labelled with the raw column name.
std::vector<MixEntry> withExtraEntries(std::vector<MixEntry> entries, const Combos& combos, bool stocks) {
  const QString tooltip = stocks ? QStringLiteral("Percent allocated to the custom historical stock series ")
                                 : QStringLiteral("Percent allocated to the custom historical bond series ");
  for (const auto& combo : combos) {
    // Looks in the growing list, so a column stored twice gets one row. Decile columns get no row
    // of their own because the size groups represent them.
    if (isFixedKey(entries, combo.columnName) || (stocks && isDecileColumn(combo.columnName))) continue;
    const QString column = QString::fromStdString(combo.columnName);
    entries.push_back({combo.columnName, column, tooltip + column + QStringLiteral(".")});
  }
  return entries;
}

MixValues columnPercents(const Combos& combos) {
  MixValues values;
  // Adds up repeated columns: weights of 0.2 and 0.3 for one column show as 50.
  for (const auto& combo : combos) values[combo.columnName] += combo.weight * 100;
  return values;
}

// Gives each row a value, 0 where none is stored, and drops values whose key has no row.
MixValues valuesUnder(const std::vector<MixEntry>& entries, const MixValues& byKey) {
  MixValues shown;
  for (const auto& entry : entries) {
    const double* value = byKey.find(entry.key);
    shown.insertOrAssign(entry.key, value ? *value : 0);
  }
  return shown;
}

double totalOf(const MixValues& values) {
  double total = 0;
  for (const auto& [key, value] : values) total += value;
  return total;
}

}  // namespace

// Converts the shown percentages to stored weights, or returns nothing when the total is out of
// tolerance or no weight is positive. A large_cap value of 60 becomes 0.3 each for stock_d9 and
// stock_d10. Weights are not rescaled, so a mix totalling 99.8 is stored as 0.998.
std::optional<Combos> mixCombosFrom(const std::vector<MixEntry>& entries, const MixValues& values) {
  if (std::abs(totalOf(values) - 100) > compositionTolerance) return std::nullopt;
  MixValues weights;
  for (const auto& entry : entries) {
    const double* percent = values.find(entry.key);
    // Written as a negated comparison so that NaN is skipped along with zero and negative values.
    if (!percent || !(*percent > 0)) continue;
    if (const StockGroup* group = groupOf(entry.key)) {
      for (const auto& column : group->columns) weights[column] += *percent / 100 / group->columns.size();
    } else {
      weights[entry.key] += *percent / 100;
    }
  }
  Combos combos;
  for (const auto& [column, weight] : weights) {
    if (weight > 0) combos.push_back({column, weight});
  }
  if (combos.empty()) return std::nullopt;
  return combos;
}

namespace {

// Settings have no equality of their own: their JSON tells whether they changed.
SettingsEdit saveIfChanged(const SimulationSettings& current, SimulationSettings next) {
  // An unchanged value gives an empty edit, so pressing Enter on the same text does not cause a
  // save.
  if (next.toJson() == current.toJson()) return {};
  return {.settings = std::move(next)};
}

}  // namespace

QString percentPointsText(double fraction) {
  return QString::fromStdString(app::formatPercentagePoints(fraction * 100));
}

// Returns a fraction: "7.5" becomes 0.075. Empty, unreadable and non-finite text gives nothing,
// and the sign is left for the caller to judge.
std::optional<double> parsePercent(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const std::optional<double> value = app::parseDecimal(trimmed.toStdString());
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return *value / 100;
}

SettingsEdit editTerminalNetWorthFloor(const SimulationSettings& settings, const QString& text) {
  const QString trimmed = text.trimmed();
  // An empty field removes the floor, which is different from a floor of 0. Removal has its own
  // flag because copyWith keeps whatever is not set.
  if (trimmed.isEmpty()) return saveIfChanged(settings, settings.copyWith({.clearTerminalNetWorthFloor = true}));
  const std::optional<double> amount = app::parseDecimal(trimmed.toStdString());
  // Negative or unreadable amounts are dropped without a message; 0 is allowed.
  if (!amount || !std::isfinite(*amount) || *amount < 0) return {};
  return saveIfChanged(settings, settings.copyWith({.terminalNetWorthFloor = *amount}));
}

// Text that is empty, not a whole number or beyond 64 bits fails to parse and is dropped silently,
// as are zero and negative counts. Only a count over the limit or one that does not fit the seed
// gets a message.
SettingsEdit editRunCount(const SimulationSettings& settings, const QString& text) {
  bool ok = false;
  const qlonglong runs = text.trimmed().toLongLong(&ok);
  if (!ok || runs <= 0) return {};
  // Comes before the seed check, so that check only sees counts from 1 to the maximum.
  if (runs > engine::SimulationRequest::maxRunCount) return {.error = runCountTooLarge()};
  // Without a stored seed there is nothing to fit. The same pair is checked when the seed is
  // edited, so neither edit can save a combination the engine's check rejects.
  if (settings.randomSeed && !engine::seedsFitFrom(*settings.randomSeed, runs)) return {.error = seedTooLarge()};
  return saveIfChanged(settings, settings.copyWith({.runCount = runs}));
}

SettingsEdit editRandomSeed(const SimulationSettings& settings, const QString& text) {
  const QString trimmed = text.trimmed();
  // An empty field clears the seed, while 0 is a valid seed.
  if (trimmed.isEmpty()) return saveIfChanged(settings, settings.copyWith({.clearRandomSeed = true}));
  bool ok = false;
  const qlonglong seed = trimmed.toLongLong(&ok);
  if (!ok || seed < 0) return {};
  if (!engine::seedsFitFrom(seed, settings.runCount)) return {.error = seedTooLarge()};
  return saveIfChanged(settings, settings.copyWith({.randomSeed = seed}));
}

// The reading counterpart of editRate: both switches must map a field to the same member, or a
// field would show one rate and edit another. The result is a fraction.
double rateValue(const app::SimulationAssumptionsSettings& a, RateField field) {
  switch (field) {
    case RateField::inflationMean: return a.inflation.mean;
    case RateField::inflationStdDev: return a.inflation.stdDev;
    case RateField::cashInterestRate: return a.cashInterestRate;
    case RateField::capitalGrowthMean: return a.capitalGrowthRate.mean;
    case RateField::capitalGrowthStdDev: return a.capitalGrowthRate.stdDev;
    case RateField::dividendYield: return a.dividendYield;
    case RateField::bondYieldMean: return a.bondYield.mean;
    case RateField::bondYieldStdDev: return a.bondYield.stdDev;
    case RateField::bondInterestYield: return a.bondInterestYield;
  }
  return 0;
}

// Gives nothing both for refused text and for an unchanged rate, so the caller cannot tell them
// apart. "-2" becomes -0.02 for the inflation mean but is refused for its standard deviation.
std::optional<SimulationSettings> editRate(const SimulationSettings& settings, RateField field, const QString& text) {
  const std::optional<double> rate = parsePercent(text);
  if (!rate) return std::nullopt;
  // Only the three standard deviations and the bond interest yield are held at zero or above; the
  // means, the cash rate and the dividend yield may be negative.
  const bool nonNegative = field == RateField::inflationStdDev || field == RateField::capitalGrowthStdDev ||
                           field == RateField::bondYieldStdDev || field == RateField::bondInterestYield;
  if (nonNegative && *rate < 0) return std::nullopt;
  app::SimulationAssumptionsSettings a = settings.assumptions;
  double* target = nullptr;
  // Points into the local copy, so the original assumptions stay intact for the comparison below.
  // A new RateField needs a case here, because the pointer is dereferenced right after the switch.
  switch (field) {
    case RateField::inflationMean: target = &a.inflation.mean; break;
    case RateField::inflationStdDev: target = &a.inflation.stdDev; break;
    case RateField::cashInterestRate: target = &a.cashInterestRate; break;
    case RateField::capitalGrowthMean: target = &a.capitalGrowthRate.mean; break;
    case RateField::capitalGrowthStdDev: target = &a.capitalGrowthRate.stdDev; break;
    case RateField::dividendYield: target = &a.dividendYield; break;
    case RateField::bondYieldMean: target = &a.bondYield.mean; break;
    case RateField::bondYieldStdDev: target = &a.bondYield.stdDev; break;
    case RateField::bondInterestYield: target = &a.bondInterestYield; break;
  }
  *target = *rate;
  if (a.toJson() == settings.assumptions.toJson()) return std::nullopt;
  return settings.copyWith({.assumptions = a});
}

// Averages the accounts' allocations weighted by balance. With 200 all in stock and 600 split
// evenly between stock and bond, stock is (200 + 300) / 800 = 0.625 and bond 300 / 800 = 0.375.
app::SimulationInvestmentAllocationSettings seededAllocationOverride(const engine::CurrentFinancialState* state) {
  double stock = 0;
  double bond = 0;
  double cash = 0;
  double balance = 0;
  if (state) {
    for (const auto& account : state->investmentAccounts) {
      const auto* summary = engine::dynCast<engine::InvestmentSummaryAccount>(account.get());
      // Other account types and accounts without a positive balance carry no weight.
      if (!summary || !(summary->totalBalance() > 0)) continue;
      const double total = summary->totalBalance();
      stock += total * summary->allocation.getPercentage(engine::EntityType::stock);
      bond += total * summary->allocation.getPercentage(engine::EntityType::bond);
      cash += total * summary->allocation.getPercentage(engine::EntityType::cash);
      balance += total;
    }
  }
  // Covers a missing state as well as a state with no usable account, and keeps the division below
  // away from zero.
  if (!(balance > 0)) return app::SimulationInvestmentAllocationSettings::fallback();
  return {.stock = stock / balance, .bond = bond / balance, .cash = cash / balance};
}

double impliedTotalGrowth(const app::SimulationAssumptionsSettings& assumptions) {
  // Compounds the dividend yield over four quarters on top of the yearly growth: 5% growth with a
  // 2% yield gives 1.05 * 1.005^4 - 1, about 7.12% and not 7%.
  return (1 + assumptions.capitalGrowthRate.mean) * std::pow(1 + assumptions.dividendYield / 4, 4) - 1;
}

QString summaryPercent(double fraction) {
  return percentPointsText(fraction) + QStringLiteral("%");
}

QString investmentAllocationSummaryValue(const SimulationSettings& settings) {
  if (settings.investmentAllocationMode == app::SimulationInvestmentAllocationMode::accountSettings) {
    return QStringLiteral("Account settings");
  }
  // Override mode can be set without a stored mix; the fallback mix is then shown.
  const auto mix =
      settings.investmentAllocationOverride.value_or(app::SimulationInvestmentAllocationSettings::fallback());
  return QStringLiteral("Stock ") + summaryPercent(mix.stock) + QStringLiteral(" / Bond ") + summaryPercent(mix.bond) +
         QStringLiteral(" / Cash ") + summaryPercent(mix.cash);
}

QString simulationRunSummaryLine(const SimulationSettings& settings) {
  if (settings.mode == app::SimulationMode::random) {
    return QString::fromStdString(app::monteCarloAssumptionsSummaryLine(7, settings.assumptions.capitalGrowthRate.mean,
                                                                        settings.assumptions.inflation.mean));
  }
  const auto shownCount = [](const MixValues& values) {
    return std::count_if(values.begin(), values.end(), [](const auto& entry) { return entry.second > 0; });
  };
  // Counts displayed rows, not stored columns, so a folded size group counts once. Large-cap stock
  // plus one bond series gives 1 + 1 + 1 = 3.
  const int64_t total = shownCount(stockMixValues(settings)) + shownCount(bondMixValues(settings)) + 1;
  return QString::fromStdString(
      app::resampledHistoryAssumptionsSummaryLine(investmentAllocationSummaryValue(settings).toStdString(), total));
}

std::vector<MixEntry> stockMixEntries(const SimulationSettings& settings) {
  return withExtraEntries(fixedStockEntries(), settings.stockInvestmentCombos, true);
}

std::vector<MixEntry> bondMixEntries(const SimulationSettings& settings) {
  return withExtraEntries(fixedBondEntries(), settings.bondInvestmentCombos, false);
}

// Reverses the split made by mixCombosFrom: stock_d9 and stock_d10 at 0.3 each become large_cap at
// 60. A group is folded only when its columns all carry the same weight.
MixValues stockMixValues(const SimulationSettings& settings) {
  const MixValues columns = columnPercents(settings.stockInvestmentCombos);
  MixValues byKey;
  std::set<std::string> grouped;
  for (const auto& group : stockGroups()) {
    const double* first = columns.find(group.columns.front());
    if (!first || *first == 0) continue;
    const bool same = std::all_of(group.columns.begin(), group.columns.end(), [&](const std::string& column) {
      const double* value = columns.find(column);
      // A missing column counts as -1, which cannot match a positive weight, so an incomplete
      // group is not folded.
      return std::abs((value ? *value : -1) - *first) <= sameWeightTolerance;
    });
    if (!same) continue;
    byKey.insertOrAssign(group.key, *first * static_cast<double>(group.columns.size()));
    grouped.insert(group.columns.begin(), group.columns.end());
  }
  for (const auto& [column, value] : columns) {
    // Skips columns already folded into a group, and keeps a stored column that is named like a
    // group key from overwriting the folded total.
    if (!grouped.contains(column) && !byKey.contains(column)) byKey.insertOrAssign(column, value);
  }
  // A decile column left unfolded has no row, so its weight is not among the values returned.
  return valuesUnder(stockMixEntries(settings), byKey);
}

MixValues bondMixValues(const SimulationSettings& settings) {
  return valuesUnder(bondMixEntries(settings), columnPercents(settings.bondInvestmentCombos));
}

}  // namespace kestrova::ui
