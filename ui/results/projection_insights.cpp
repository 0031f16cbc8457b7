/*
 * Turns one or two projection runs into the short texts of the insight chips.
 * projectionInsightChips reduces each side to a few numbers through metricsOf, in the asked money
 * mode, then formats the draft's and compares them with the baseline's. A baseline without a year
 * counts as no baseline: the chips then carry no change or note, and the status chip is left out.
 */
#include "ui/results/projection_insights.h"

#include "app/shaping/formatting.h"

namespace kestrova::ui {
namespace {

struct SideMetrics {
  double ending = 0;
  double change = 0;
  int64_t lowestYear = 0;
  double lowest = 0;
  std::optional<double> legacy;
};

double displayNetWorth(const engine::ProjectionPeriodSummary& summary, app::MoneyDisplayMode mode) {
  return app::projectSummaryMoneyValue(mode, summary, summary.totalNetworth());
}

// For a side with at least one year. The change runs from the first year's net worth to the
// last's; the earliest of equally low years counts.
SideMetrics metricsOf(const ProjectionInsightSide& side, app::MoneyDisplayMode mode) {
  SideMetrics metrics;
  metrics.ending = displayNetWorth(side.summaries.back(), mode);
  metrics.change = metrics.ending - displayNetWorth(side.summaries.front(), mode);
  metrics.lowest = displayNetWorth(side.summaries.front(), mode);
  metrics.lowestYear = side.summaries.front().period.start.year();
  for (const auto& summary : side.summaries) {
    const double value = displayNetWorth(summary, mode);
    if (value < metrics.lowest) {
      metrics.lowest = value;
      metrics.lowestYear = summary.period.start.year();
    }
  }
  // Copied without displayNetWorth, since the side hands it over in display money and a conversion
  // here would apply twice.
  metrics.legacy = side.legacyValue;
  return metrics;
}

std::optional<std::string> changeText(double draft, std::optional<double> baseline) {
  if (!baseline) return std::nullopt;
  // The formatter may also return nothing: 900,000 against 900,000.4 gives no change text.
  return app::formatSignedDelta(app::formatCurrencyCompact, draft - *baseline);
}

std::string lowestText(const SideMetrics& metrics) {
  return std::to_string(metrics.lowestYear) + " (" + app::formatCurrencyCompact(metrics.lowest) + ")";
}

}  // namespace

std::vector<ProjectionInsightChip> projectionInsightChips(const ProjectionInsightSide& draft,
                                                          const std::optional<ProjectionInsightSide>& baseline,
                                                          app::MoneyDisplayMode mode) {
  // metricsOf reads the first and last summary, which an empty list does not have.
  if (draft.summaries.empty()) return {};
  const SideMetrics current = metricsOf(draft, mode);
  std::optional<SideMetrics> saved;
  if (baseline && !baseline->summaries.empty()) saved = metricsOf(*baseline, mode);

  std::vector<ProjectionInsightChip> chips;
  chips.push_back({"Ending net worth", app::formatCurrencyCompact(current.ending),
                   changeText(current.ending, saved ? std::optional(saved->ending) : std::nullopt), std::nullopt});
  if (current.legacy) {
    chips.push_back({"Legacy value", app::formatCurrencyCompact(*current.legacy),
                     changeText(*current.legacy, saved ? saved->legacy : std::nullopt), std::nullopt});
  }
  chips.push_back({"Net worth change", app::formatCurrencyCompact(current.change),
                   changeText(current.change, saved ? std::optional(saved->change) : std::nullopt), std::nullopt});
  std::optional<std::string> lowestNote;
  // The finished texts are compared, not the numbers, so two lows in the same year that format
  // alike give no note, while a different year alone is enough for one.
  if (saved && lowestText(*saved) != lowestText(current)) lowestNote = "was " + lowestText(*saved);
  chips.push_back({"Lowest net worth year", lowestText(current), std::nullopt, lowestNote});
  // A set `saved` implies that `baseline` holds a value, so it can be dereferenced here.
  if (saved && baseline->ranOut != draft.ranOut) {
    chips.push_back({"Status", app::projectionStatusText(draft.ranOut, draft.stoppedAt), std::nullopt,
                     baseline->ranOut ? "was: runs out" : "was: lasts the full horizon"});
  }
  return chips;
}

}  // namespace kestrova::ui
