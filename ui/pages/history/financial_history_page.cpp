/*
 * Builds the page's widgets once and afterwards only refreshes them from provider state. The
 * constructor stacks a loading indicator, an error state and the content, then connects watchers
 * whose change signals go through scheduleSync() to sync(). sync() reads the providers afresh,
 * picks the view and pushes values into the widgets. User input runs the other way: the controls
 * write to the overlay view notifier, and the changed state comes back through a watcher. The
 * small Shown structs between the two reduce each async state to what the page draws.
 */
#include "ui/pages/history/financial_history_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/shaping/formatting.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/projection/history_overlay_providers.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/app_card.h"
#include "ui/controls/app_error_state.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/segmented_switch.h"
#include "ui/pages/history/financial_history_chart.h"
#include "ui/results/verdict_block.h"
#include "ui/text/plain_label.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int horizonWidth = 220;

using app::HistoryOverlayAnchor;
using app::HistoryOverlayHorizon;
using History = std::vector<app::NetWorthHistoryPoint>;

// With neither flag set the history has loaded, and empty points then mean that nothing was
// recorded. The two flags are never set together.
struct HistoryShown {
  bool loading = false;
  bool failed = false;
  History points;
  bool operator==(const HistoryShown&) const = default;
};

// An error wins over a value kept from before, so a failed reload shows the error state and not
// the old points. With neither a value nor an error the history counts as loading.
HistoryShown historyShownIn(const app::reactive::AsyncValue<History>& history) {
  // A reload keeps the points it had.
  if (history.hasValue() && !history.hasError()) return {.points = history.value()};
  return {.loading = !history.hasError(), .failed = history.hasError()};
}

// The overlay once it settled; none while it loads or after a failure.
struct OverlayShown {
  bool settled = false;
  std::vector<app::HistoryOverlayPoint> projected;
  std::vector<app::HistoryOverlayPoint> actual;
  int64_t horizonDayOffset = 0;
  std::optional<app::Verdict> verdict;
  std::optional<std::string> caption;
  bool operator==(const OverlayShown&) const = default;
};

// Stricter than historyShownIn(): an overlay that is reloading counts as unsettled even if it
// still holds a value, so the verdict and the projected path go away until the new result is
// there. The last line fills the struct by position and so depends on the order of its fields.
OverlayShown overlayShownIn(const app::reactive::AsyncValue<app::HistoryOverlay>& overlay) {
  if (overlay.isLoading() || overlay.hasError() || !overlay.hasValue()) return {};
  const app::HistoryOverlay& value = overlay.value();
  return {true, value.projected, value.actual, value.horizonDayOffset, value.verdict, value.caption};
}

// The part of the settings the page uses: the users serve to find the plan's retirement day, the
// primary member gives the age in the chart's tooltip.
struct HouseholdShown {
  std::vector<engine::UserProfile> users;
  std::optional<engine::UserProfile> primary;
  bool operator==(const HouseholdShown&) const = default;
};

// Missing settings, an error and an absent user context all give the same empty household, and the
// tooltip then has no age line.
HouseholdShown householdShownIn(const app::reactive::AsyncValue<app::GlobalSettings>& settings) {
  if (settings.hasError() || !settings.hasValue() || !settings.value().userContext) return {};
  const engine::UserAccountContext& household = *settings.value().userContext;
  return {household.users, household.primaryUser()};
}

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

FinancialHistoryPage::FinancialHistoryPage(app::reactive::ProviderContainer& container, ThemeSource theme,
                                           QWidget* parent)
    : QWidget(parent), container_(container), theme_(std::move(theme)) {
  setObjectName(QStringLiteral("financial-history-page"));
  stack_ = new QStackedLayout(this);
  loading_ = pageLoadingIndicator(QStringLiteral("history-loading"), this);
  stack_->addWidget(loading_);
  // Invalidates the history alone, since only its failure leads to this view. A failed overlay
  // leaves the chart up without a projected path.
  failed_ = new AppErrorState(
      QStringLiteral("load financial history"), std::nullopt,
      [this] { container_.invalidate(app::financialHistoryProvider); }, this);
  stack_->addWidget(failed_);
  content_ = buildContent();
  stack_->addWidget(content_);

  // The page owns its watchers through watchers_. The connection has to be made before the move,
  // which leaves the local pointer empty.
  const auto watch = [this](auto watcher) {
    connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &FinancialHistoryPage::scheduleSync);
    watchers_.push_back(std::move(watcher));
  };
  using app::reactive::StateWatcher;
  // The shaping functions given here are the ones sync() reads with, so the page watches the same
  // slice of these states that it draws.
  watch(std::make_unique<StateWatcher>(container_, app::financialHistoryProvider, historyShownIn));
  watch(std::make_unique<StateWatcher>(container_, app::historyOverlayViewProvider));
  watch(std::make_unique<StateWatcher>(container_, app::historyOverlayProvider, overlayShownIn));
  watch(std::make_unique<StateWatcher>(container_, app::defaultPlanProvider,
                                       [](const engine::FinancialPlanPtr& plan) { return plan; }));
  watch(std::make_unique<StateWatcher>(container_, app::globalSettingsProvider, householdShownIn));
  // Fills the page from the state as it stands, without waiting for a change. It must follow
  // buildContent(), because sync() uses the widgets made there without checking for null.
  sync();
}

// Makes the content's lasting widgets. Two are left null because they depend on data: sync()
// creates latest_, and buildHorizonChoice() creates horizon_. Which sections are visible is also
// left to sync().
QWidget* FinancialHistoryPage::buildContent() {
  QVBoxLayout* column = nullptr;
  QWidget* scroll = centredPageColumn(QStringLiteral("history-scroll"), column, this);
  QWidget* holder = column->parentWidget();

  auto* heading = new QVBoxLayout;
  heading->setSpacing(Spacing::xs);
  QLabel* title = plainLabel(QStringLiteral("History"), holder);
  title->setProperty("textRole", "headline");
  title->setProperty("weight", "bold");
  heading->addWidget(title);
  QLabel* line =
      plainLabel(QStringLiteral("Net worth over time, from each saved Current Financials as-of date."), holder);
  line->setProperty("textRole", "muted");
  line->setWordWrap(true);
  heading->addWidget(line);
  column->addLayout(heading);

  QLabel* emptyText = plainLabel(QStringLiteral("Add Current Financials to start charting history."));
  emptyText->setWordWrap(true);
  empty_ = inlineSection(QStringLiteral("No net worth history yet"), std::nullopt, emptyText, holder);
  empty_->setObjectName(QStringLiteral("history-empty"));
  column->addWidget(empty_);

  verdict_ = new VerdictBlock(holder);
  verdict_->setObjectName(QStringLiteral("history-overlay-verdict"));
  column->addWidget(verdict_);
  // A lasting slot that keeps the tile's place in the column while sync() deletes and recreates
  // the tile inside it.
  latestRow_ = new QWidget(holder);
  new QVBoxLayout(latestRow_);
  latestRow_->layout()->setContentsMargins(0, 0, 0, 0);
  column->addWidget(latestRow_);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(Spacing::lg);
  toolbar_ = new QWidget(body);
  toolbar_->setObjectName(QStringLiteral("history-overlay-toolbar"));
  auto* flow = new FlowLayout(Spacing::xl, Spacing::sm, toolbar_);
  flow->setContentsMargins(0, 0, 0, 0);
  visible_ = new QCheckBox(toolbar_);
  visible_->setObjectName(QStringLiteral("history-overlay-switch"));
  // QCheckBox emits clicked for user action but not for setChecked(), so the refresh in sync()
  // does not write back to the notifier.
  connect(visible_, &QCheckBox::clicked, this,
          [this](bool on) { container_.notifier(app::historyOverlayViewProvider)->setVisible(on); });
  flow->addWidget(visible_);
  anchorGroup_ = new QWidget(toolbar_);
  auto* anchorRow = new QHBoxLayout(anchorGroup_);
  anchorRow->setContentsMargins(0, 0, 0, 0);
  anchorRow->setSpacing(Spacing::sm);
  anchorRow->addWidget(plainLabel(QStringLiteral("Project from"), anchorGroup_));
  anchor_ = new SegmentedSwitch(
      QStringLiteral("history-overlay-anchor"), QStringLiteral("Project from"),
      {{QStringLiteral("history-overlay-anchor-start"), QStringLiteral("Start of history")},
       {QStringLiteral("history-overlay-anchor-today"), QStringLiteral("Today")}},
      [this](int index) {
        // Index 0 is the first recorded day and index 1 the latest, in the order of the segments
        // above. sync() maps the anchor back the same way, so the three must change together.
        container_.notifier(app::historyOverlayViewProvider)
            ->setAnchor(index == 0 ? HistoryOverlayAnchor::firstSnapshot : HistoryOverlayAnchor::latestSnapshot);
      },
      anchorGroup_);
  anchorRow->addWidget(anchor_);
  flow->addWidget(anchorGroup_);
  bodyColumn->addWidget(toolbar_);
  chart_ = new FinancialHistoryChart(theme_, body);
  bodyColumn->addWidget(chart_);
  chartCard_ = new AppCard({.title = QStringLiteral("Net worth over time"),
                            .subtitle = QStringLiteral("One point per saved Current Financials as-of date."),
                            .child = body},
                           holder);
  chartCard_->setObjectName(QStringLiteral("history-chart-card"));
  column->addWidget(chartCard_);
  column->addStretch(1);
  return scroll;
}

// The entries are fixed when the dropdown is built, so it is replaced whenever retirement starts
// or stops being offered. retirementOffered_ begins empty, which equals neither true nor false, so
// the first call gets past the check and builds it.
void FinancialHistoryPage::buildHorizonChoice(bool retirementOffered) {
  if (retirementOffered_ == retirementOffered) return;
  retirementOffered_ = retirementOffered;
  // Deleting a widget also takes it out of its layout. On the first call the pointer is null and
  // this does nothing.
  delete horizon_;
  std::vector<DropdownEntry<HistoryOverlayHorizon>> entries = {
      {HistoryOverlayHorizon::now, QStringLiteral("Now")},
      {HistoryOverlayHorizon::fiveYears, QStringLiteral("5 years")},
      {HistoryOverlayHorizon::tenYears, QStringLiteral("10 years")},
      {HistoryOverlayHorizon::twentyYears, QStringLiteral("20 years")}};
  if (retirementOffered) entries.push_back({HistoryOverlayHorizon::retirement, QStringLiteral("Retirement")});
  entries.push_back({HistoryOverlayHorizon::longevity, QStringLiteral("Longevity")});
  horizon_ = new LabeledDropdown<HistoryOverlayHorizon>(
      QStringLiteral("Show until"), std::move(entries), container_.read(app::historyOverlayViewProvider).horizon,
      [this](const HistoryOverlayHorizon& horizon) {
        container_.notifier(app::historyOverlayViewProvider)->setHorizon(horizon);
      },
      horizonWidth, std::nullopt, toolbar_);
  horizon_->setObjectName(QStringLiteral("history-overlay-horizon"));
  toolbar_->layout()->addWidget(horizon_);
}

void FinancialHistoryPage::scheduleSync() {
  nextSync_.request();
}

// The empty and chart views share content_. sync() tells them apart by the visibility of its
// sections, while view_ keeps the difference for callers of view().
void FinancialHistoryPage::showView(View view) {
  view_ = view;
  QWidget* shown = view == View::loading ? loading_ : view == View::failed ? failed_ : content_;
  if (stack_->currentWidget() != shown) stack_->setCurrentWidget(shown);
}

// Works from the current state and not from what changed, so repeated runs give the same page.
// Failure, loading and an empty history each return early, before the overlay, the plan or the
// settings are read.
void FinancialHistoryPage::sync() {
  const HistoryShown history = historyShownIn(container_.read(app::financialHistoryProvider));
  if (history.failed) return showView(View::failed);
  if (history.loading) return showView(View::loading);
  const bool hasPoints = !history.points.empty();
  empty_->setVisible(!hasPoints);
  latestRow_->setVisible(hasPoints);
  chartCard_->setVisible(hasPoints);
  if (!hasPoints) {
    // The verdict's visibility is otherwise set below this return, so without this line a verdict
    // from an earlier run would stay beside the empty card.
    verdict_->hide();
    return showView(View::empty);
  }

  const OverlayShown overlay = overlayShownIn(container_.read(app::historyOverlayProvider));
  const app::HistoryOverlayView view = container_.read(app::historyOverlayViewProvider);
  const HouseholdShown household = householdShownIn(container_.read(app::globalSettingsProvider));
  engine::FinancialPlanPtr plan;
  try {
    plan = container_.read(app::defaultPlanProvider);
  } catch (...) {
    // The plans are not loaded: no toolbar, the history alone.
  }

  verdict_->setVisible(overlay.verdict.has_value());
  if (overlay.verdict) verdict_->setVerdict(*overlay.verdict, overlay.caption);

  // The days ascend, so the last point is the latest. The empty case has already returned, as
  // back() requires.
  const app::NetWorthHistoryPoint& last = history.points.back();
  const QString latestValue = qs(app::formatCurrencyCompactAxis(last.netWorth));
  // The day is handed over when the tile is constructed, so a new day means a new tile. The
  // dynamic property remembers the day for this comparison; a new amount on the same day only
  // needs the setText() below.
  if (!latest_ || latest_->property("caption").toString() != qs(last.day)) {
    delete latest_;
    latest_ = new MetricTile(QStringLiteral("Latest net worth"), latestValue, qs(last.day), 160, latestRow_);
    latest_->setObjectName(QStringLiteral("history-latest-net-worth"));
    latest_->setProperty("caption", qs(last.day));
    latestRow_->layout()->addWidget(latest_);
  }
  latest_->value()->setText(latestValue);

  // Empty while the comparison is switched off or unsettled. Fewer than two points count as no
  // comparison further down: the subtitle stays general and no actual values are passed, which
  // makes the chart plot the history's own amounts.
  const std::vector<app::HistoryOverlayPoint> projected =
      view.visible && overlay.settled ? overlay.projected : std::vector<app::HistoryOverlayPoint>{};
  const QString planName = plan ? qs(plan->name) : QStringLiteral("Plan");
  chartCard_->setSubtitle(projected.size() < 2 ? QStringLiteral("One point per saved Current Financials as-of date.")
                                               : QStringLiteral("Actual net worth over time, against ") + planName +
                                                     QStringLiteral("'s projected path."));

  toolbar_->setVisible(plan != nullptr);
  if (plan) {
    visible_->setChecked(view.visible);
    visible_->setText(QStringLiteral("Compare with ") + planName);
    visible_->setAccessibleName(visible_->text());
    // Switching the comparison off hides the anchor and the horizon but keeps the checkbox, which
    // is needed to bring them back.
    anchorGroup_->setVisible(view.visible);
    anchor_->setSelected(view.anchor == HistoryOverlayAnchor::firstSnapshot ? 0 : 1);
    // Has to run before horizon_ is used: it creates the dropdown on the first pass and may delete
    // and replace it on later ones.
    buildHorizonChoice(app::planRetirementDay(plan.get(), household.users).has_value());
    horizon_->setVisible(view.visible);
    horizon_->setValue(view.horizon);
  }

  HistoryChartInput input{.history = history.points,
                          .actual = projected.size() >= 2 ? overlay.actual : std::vector<app::HistoryOverlayPoint>{},
                          .projected = projected,
                          .planName = planName.toStdString(),
                          .primaryUser = household.primary};
  // Left unset otherwise, so without the comparison the horizontal range falls back to the
  // recorded days, or to 30 days if they span less.
  if (view.visible && overlay.settled) input.horizonDayOffset = overlay.horizonDayOffset;
  chart_->setInput(std::move(input));
  showView(View::chart);
}

}  // namespace kestrova::ui
