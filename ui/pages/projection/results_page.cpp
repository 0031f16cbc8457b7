/*
 * Shows the projection of one plan with its key assumptions below, and exchanges parts of itself
 * as the state behind it changes. A stack shows a loading indicator, an error or the content,
 * depending on the plan list. Within the content, the main part is the results panel when the tax
 * profile is complete and otherwise a card that leads to the settings. Watchers on the container
 * call the render methods, which read the state afresh instead of being handed it. The height of
 * the assumptions is fitted separately, because it depends on widths that are known only after
 * layout.
 */
#include "ui/pages/projection/results_page.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/plan/plan_assumptions_summary.h"
#include "app/services/app_error_log.h"
#include "app/shaping/formatting.h"
#include "app/shaping/plan_metrics.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_checks.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "ui/controls/app_error_state.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/snack_bar.h"
#include "ui/controls/unexpected_failure_report.h"
#include "ui/controls/widget_discard.h"
#include "ui/pages/cards/tax_profile_required_card.h"
#include "ui/results/ask_find_answers.h"
#include "ui/results/assumptions_disclosure.h"
#include "ui/results/results_panel_binding.h"
#include "ui/results/shared_financials_cue.h"
#include "ui/text/plain_label.h"
#include "ui/text/plan_date_range.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

constexpr int taxProfileCardMaxWidth = 760;
constexpr const char* solveAction = "open Find Answers";
constexpr const char* navigateAction = "open the page";
// The id of this disclosure among the plan's expanded sections. The disclosure and the watcher
// that refits its height must use the same one, or unfolding would leave the old height.
constexpr const char* assumptionsSection = "projection";

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// A label, its value in bold (`value`, set later), and an optional explanation over the whole chip.
QFrame* summaryChip(const QString& label, const QString& tooltip, QLabel*& value, QWidget* parent) {
  auto* chip = new QFrame(parent);
  chip->setProperty("card", true);
  chip->setToolTip(tooltip);
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(Spacing::md, Spacing::xs + 2, Spacing::md, Spacing::xs + 2);
  row->setSpacing(Spacing::xs);
  auto* name = plainLabel(label + QStringLiteral(":"), chip);
  name->setProperty("textRole", "muted");
  row->addWidget(name);
  // `value` refers to the caller's own pointer. The chip owns the label, so that pointer is good
  // only as long as the chip exists.
  value = plainLabel(chip);
  value->setProperty("weight", "bold");
  row->addWidget(value);
  return chip;
}

// What the page shows of each container.

bool completeTaxProfileIn(const app::reactive::AsyncValue<app::GlobalSettings>& settings) {
  // Settings without a value yet, or that failed, count as an incomplete profile; a reload keeps
  // the settings it had, so the projection is not torn down meanwhile.
  if (settings.hasError() || !settings.hasValue()) return false;
  return app::hasCompleteTaxProfile(settings.value().userContext.get());
}

// The part of the settings this page depends on. The household is here because the range text is
// made from it: it can change while the profile stays complete. It is compared by pointer, so a
// new household object counts as a change even with equal contents.
struct SettingsShown {
  bool completeTaxProfile = false;
  std::shared_ptr<const engine::UserAccountContext> household;
  bool operator==(const SettingsShown&) const = default;
};

SettingsShown settingsShownIn(const app::reactive::AsyncValue<app::GlobalSettings>& settings) {
  const app::GlobalSettings* loaded = settings.valueOrNull();
  return {completeTaxProfileIn(settings), loaded ? loaded->userContext : nullptr};
}

// Current Financials that are loading or failed count as empty.
bool noFinancialsIn(const app::reactive::AsyncValue<app::CurrentFinancialStatePtr>& financials) {
  return financials.hasError() || !financials.hasValue() || !app::hasAnyCurrentFinancials(financials.value().get());
}

// Gives null while a run is loading or after it failed, even if an earlier run is still held. The
// range chip then falls back to the plan's own dates.
app::PlanProjectionRunPtr settledRunIn(const app::reactive::AsyncValue<app::PlanProjectionRunPtr>& projection) {
  return !projection.isLoading() && !projection.hasError() && projection.hasValue() ? projection.value() : nullptr;
}

// A reload keeps the list it had, so the tab stays while the plans are read again.
PlansShown plansShownIn(const app::reactive::AsyncValue<app::PlanList>& plans) {
  // The value is asked for before the error, so a list still held outweighs a failure to read it
  // again. `failed` needs an error and no list at all.
  if (plans.hasValue()) return PlansShown::loaded;
  return plans.hasError() ? PlansShown::failed : PlansShown::loading;
}

// Selects the whole draft, since the range and all the rates shown are taken from it.
engine::FinancialPlanPtr draftIn(const engine::FinancialPlanPtr& draft) {
  return draft;
}

}  // namespace

// Calls `render` whenever the selected part of the provider changes. The page owns the watcher and
// is also the context of the connection, so `render` is not called once the page is gone. It gets
// no value: the render methods read the container themselves.
template <typename P, typename Select>
void ResultsPage::watch(const P& provider, Select select, const std::function<void()>& render) {
  auto watcher = std::make_unique<app::reactive::StateWatcher>(container_, provider, std::move(select));
  connect(watcher.get(), &app::reactive::StateWatcher::changed, this, render);
  watchers_.push_back(std::move(watcher));
}

// The slots and layouts are built first, because the render methods put widgets into them. At the
// end `renderMain` runs before `renderFrame`, as the range chip asks for a projection only if
// `projection_` has been set.
ResultsPage::ResultsPage(app::reactive::ProviderContainer& container, std::string planId, ThemeSource theme,
                         QWidget* parent)
    : QWidget(parent), container_(container), planId_(std::move(planId)), theme_(std::move(theme)) {
  setObjectName(QStringLiteral("results-page"));
  stack_ = new QStackedLayout(this);
  // Has to stay the first page of the stack: `renderPlans` finds it as index 0.
  stack_->addWidget(pageLoadingIndicator(QStringLiteral("results-page-loading"), this));
  content_ = new QWidget(this);
  stack_->addWidget(content_);
  layout_ = new QVBoxLayout(content_);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  // A slot of its own lets the cue come and go without moving its neighbours: the slot is item 0
  // of the layout and the button row item 1, so `renderMain` can insert at 2.
  cueSlot_ = new QWidget(this);
  new QVBoxLayout(cueSlot_);
  cueSlot_->layout()->setContentsMargins(Spacing::xl, Spacing::md, Spacing::xl, 0);
  layout_->addWidget(cueSlot_);

  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(Spacing::xl, Spacing::sm, Spacing::xl, 0);
  actions->addStretch(1);
  auto* solve = new QPushButton(QStringLiteral("Answer a question about this plan"), this);
  solve->setObjectName(QStringLiteral("solve-from-plan-button"));
  solve->setProperty("variant", "text");
  connect(solve, &QPushButton::clicked, this, &ResultsPage::solveFromPlan);
  actions->addWidget(solve);
  layout_->addLayout(actions);

  auto* divider = new QFrame(this);
  divider->setProperty("divider", true);
  divider->setFixedHeight(1);
  layout_->addWidget(divider);
  assumptionsSlot_ = new QWidget;
  new QVBoxLayout(assumptionsSlot_);
  assumptionsSlot_->layout()->setContentsMargins(Spacing::xl, Spacing::md, Spacing::xl, Spacing::md);
  assumptionsScroll_ = new QScrollArea(this);
  assumptionsScroll_->setObjectName(QStringLiteral("projection-assumptions-area"));
  assumptionsScroll_->setFrameShape(QFrame::NoFrame);
  // The slot takes the width of the scroll area, so the chips wrap into more rows on a narrow page
  // instead of running out at the side.
  assumptionsScroll_->setWidgetResizable(true);
  assumptionsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  assumptionsScroll_->setWidget(assumptionsSlot_);
  // Its width is known only once the tab's content is laid out, after the page's own resize.
  assumptionsScroll_->installEventFilter(this);
  layout_->addWidget(assumptionsScroll_);

  watch(app::plansProvider, plansShownIn, [this] { renderPlans(); });
  // `renderMain` comes first, since it sets or clears the `projection_` that the frame reads. If
  // only the household changed, it returns early and just the frame is renewed.
  watch(app::globalSettingsProvider, settingsShownIn, [this] {
    renderMain(false);
    renderFrame();
  });
  watch(app::currentFinancialStateProvider, noFinancialsIn, [this] { renderFrame(); });
  watch(app::draftPlanProvider(planId_), draftIn, [this] { renderFrame(); });
  // Folding and unfolding changes the assumptions' height once the disclosure has redrawn.
  watch(
      app::assumptionsExpansionProvider(planId_),
      [](const app::ExpandedIds& expanded) { return expanded.contains(assumptionsSection); },
      [this] { QTimer::singleShot(0, this, &ResultsPage::fitAssumptions); });
  // Forced, because there is no main part yet, whatever `shownComplete_` holds.
  renderMain(true);
  renderFrame();
  renderPlans();
}

// Chooses the page of the stack from the state of the plan list. The content stays built behind
// the indicator and the error, so a failed load does not cost the results panel. The error page
// exists only while the list has failed.
void ResultsPage::renderPlans() {
  const PlansShown plans = plansShownIn(container_.read(app::plansProvider));
  if (plans == PlansShown::failed && !plansError_) {
    // Trying again invalidates the plans, and the states that follow come back here through the
    // watcher, which removes this page once the list no longer counts as failed.
    plansError_ = new AppErrorState(QStringLiteral("load the plan"), std::nullopt,
                                    [this] { container_.invalidate(app::plansProvider); });
    stack_->addWidget(plansError_);
  } else if (plans != PlansShown::failed && plansError_) {
    discardWidget(plansError_);
    plansError_ = nullptr;
  }
  // In the failed case the block above has made sure that `plansError_` exists, so `shown` is not
  // null.
  QWidget* shown = plans == PlansShown::loading  ? stack_->widget(0)
                   : plans == PlansShown::failed ? plansError_.data()
                                                 : content_;
  if (stack_->currentWidget() != shown) stack_->setCurrentWidget(shown);
}

bool ResultsPage::taxProfileComplete() const {
  return completeTaxProfileIn(container_.read(app::globalSettingsProvider));
}

// Exchanges the main part when the profile becomes complete or incomplete, or when forced. Without
// the early return, a change of the household alone would throw the results panel away and build
// it again.
void ResultsPage::renderMain(bool force) {
  const bool complete = taxProfileComplete();
  if (!force && shownComplete_ == complete) return;
  shownComplete_ = complete;
  // Without a complete profile the projection is not even watched, so nothing runs.
  projection_.reset();
  if (complete) {
    projection_ =
        std::make_unique<app::reactive::StateWatcher>(container_, app::simulationProvider(planId_), settledRunIn);
    // The connection ends with the watcher, so the reset above is enough to stop the calls from an
    // earlier one.
    connect(projection_.get(), &app::reactive::StateWatcher::changed, this, &ResultsPage::renderFrame);
  }
  // Asked for at each build and not kept, so a rebuild after a palette change draws with the
  // colours of that moment.
  const AppTheme theme = theme_();
  discardWidget(main_);
  main_ = complete ? buildPanel(theme) : buildTaxProfileCard();
  // Under the cue and the Find Answers row, above the divider.
  layout_->insertWidget(2, main_, 1);
}

// The panel itself gets no container; the binding, which has both, joins it to the plan's state.
// The error callback captures nothing and so does not depend on the page's lifetime.
QWidget* ResultsPage::buildPanel(const AppTheme& theme) {
  panel_ = new ResultsPanel(theme, [](const std::string& context, const std::exception_ptr& error) {
    app::reportUnexpectedError(context, error);
  });
  panel_->setObjectName(QStringLiteral("results-panel"));
  new ResultsPanelBinding(container_, planId_, panel_);
  return panel_;
}

// Returns a scroll area that owns the column and the card, so the card can be reached on a window
// shorter than itself. Once the profile is completed in the settings, their watcher calls
// `renderMain`, which replaces all of this with the results panel.
QWidget* ResultsPage::buildTaxProfileCard() {
  auto* card = new TaxProfileRequiredCard([this] { go({.destination = app::ShellDestination::settings}); });
  card->setMaximumWidth(taxProfileCardMaxWidth);
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(Spacing::xl, Spacing::lg, Spacing::xl, Spacing::xl);
  // Without a horizontal alignment the card grows to its maximum width and stays centred.
  layout->addWidget(card);
  // Takes the spare height, so the card stays at the top and is not stretched.
  layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(column);
  return scroll;
}

// Renews what surrounds the main part: the cue above and the assumptions below. `cue_` also
// records whether the cue is there, so repeated calls neither add a second one nor remove it
// twice.
void ResultsPage::renderFrame() {
  const bool noFinancials = noFinancialsIn(container_.read(app::currentFinancialStateProvider));
  if (noFinancials && !cue_) {
    cue_ = new SharedFinancialsCue([this] { go({.destination = app::ShellDestination::currentFinancials}); });
    cueSlot_->layout()->addWidget(cue_);
  } else if (!noFinancials && cue_) {
    discardWidget(cue_);
    cue_ = nullptr;
  }
  // An empty slot would still take up its top margin; a hidden one takes no space in the layout.
  cueSlot_->setVisible(noFinancials);
  renderAssumptions();
  // A widget added to a shown page is shown on the next turn; only then does it count.
  QTimer::singleShot(0, this, &ResultsPage::fitAssumptions);
}

void ResultsPage::fitAssumptions() {
  // Unfolded on a short window, the assumptions scroll in their own third of the page so that
  // the projection keeps most of it.
  // The whole width: what fits needs no scroll bar, and what does not is cut to the third anyway.
  const int width = assumptionsScroll_->width();
  // The chips wrap, so their height depends on the width: a narrower page needs more rows. The
  // plain size hint serves only while nothing in the slot has a height that follows from its
  // width.
  const int natural = assumptionsSlot_->hasHeightForWidth() ? assumptionsSlot_->heightForWidth(width)
                                                            : assumptionsSlot_->sizeHint().height();
  // Folded, they are a short summary that always shows whole.
  const int room = assumptions_ && !assumptions_->isExpanded() ? natural : std::max(height() / 3, 1);
  // On a page 900 high the room is 300: unfolded assumptions of 420 are cut to 300 and scroll,
  // while 180 stay 180. The lower limit of 1 above keeps the room positive while the page has no
  // height yet.
  assumptionsScroll_->setFixedHeight(std::min(natural, room));
}

// A change of the page's height alone alters the third but not the width of the scroll area, so
// the event filter would not notice it.
void ResultsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitAssumptions();
}

// Reacts to a new width only. `fitAssumptions` sets the height of this very area, so reacting to
// heights as well would answer its own change. The event is passed on in either case.
bool ResultsPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == assumptionsScroll_ && event->type() == QEvent::Resize &&
      static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width()) {
    fitAssumptions();
  }
  return QWidget::eventFilter(watched, event);
}

// Builds the disclosure on the first call and afterwards only changes its texts. The simulation is
// read only if `projection_` exists, so that drawing the frame asks for no projection while the
// tax profile is incomplete.
void ResultsPage::renderAssumptions() {
  engine::FinancialPlanPtr draft;
  try {
    draft = container_.read(app::draftPlanProvider(planId_));
  } catch (const std::exception&) {
    // A plan that is gone has no assumptions to show; the shell moves away from it.
    discardWidget(assumptions_);
    assumptions_ = nullptr;
    return;
  }
  // The projection's own years once it has some, else the plan's dates.
  const app::PlanProjectionRunPtr run =
      projection_ ? settledRunIn(container_.read(app::simulationProvider(planId_))) : nullptr;
  // Kept in a local because `loadedSettings` points into it and is used again for the range text
  // below.
  const auto globalSettings = container_.read(app::globalSettingsProvider);
  const app::GlobalSettings* loadedSettings = globalSettings.valueOrNull();
  const app::PlanAssumptionsSummary rates = app::summarizePlanAssumptions(*draft);
  const auto percent = [](double rate) { return qs(app::formatPercent(rate)); };
  // In the same order as the labels in `buildAssumptions`, since the index alone joins a value to
  // its chip. A value left out here would still compile and leave the last chip empty.
  const std::array<QString, assumptionChipCount> values{
      qs(projectionRangeText(*draft, loadedSettings ? loadedSettings->userContext.get() : nullptr, run.get())),
      percent(rates.inflation),
      percent(rates.cashInterest),
      percent(rates.capitalGrowth),
      percent(rates.dividendYield),
      percent(rates.bondYield),
      percent(rates.bondInterestYield)};
  const QString line = qs(app::planAssumptionsSummaryLine(static_cast<int64_t>(assumptionChipCount),
                                                          rates.capitalGrowth, rates.dividendYield, rates.inflation));
  // Has to come before the texts are set: building the chips fills `assumptionValues_` with the
  // labels written to below.
  if (!assumptions_) buildAssumptions(line);
  assumptions_->setSummary(line);
  for (size_t i = 0; i < values.size(); ++i) assumptionValues_[i]->setText(values[i]);
}

// Makes the chips and the link to the plan's settings, and hands both to the disclosure. The
// values stay blank here; `renderAssumptions` fills them in right afterwards.
void ResultsPage::buildAssumptions(const QString& line) {
  auto* chipsRow = new QWidget;
  chipsRow->setObjectName(QStringLiteral("assumptions-chips-projection"));
  auto* chips = new FlowLayout(Spacing::sm, Spacing::sm, chipsRow);
  const std::array<std::pair<QString, QString>, assumptionChipCount> labels{{
      {QStringLiteral("Range"), {}},
      {QStringLiteral("Inflation"),
       QStringLiteral("Annual inflation rate used to adjust future cash flows and today-money values.")},
      {QStringLiteral("Cash interest rate"), QStringLiteral("Expected annual return for cash accounts.")},
      {QStringLiteral("Stock growth, excluding dividends"),
       QStringLiteral("Expected annual stock price growth before dividends.")},
      {QStringLiteral("Stock dividend yield"), QStringLiteral("Expected annual stock dividend yield.")},
      {QStringLiteral("Bond total return"),
       QStringLiteral("Expected annual total return for bond investments, "
                      "including both interest income and market-price movement.")},
      {QStringLiteral("Bond interest yield"),
       QStringLiteral("Annual bond interest income. It must be nonnegative and is ordinary income in taxable accounts. "
                      "This stays fixed in Monte Carlo runs; the total-return volatility is reflected in bond price "
                      "changes.")},
  }};
  for (size_t i = 0; i < labels.size(); ++i) {
    // `summaryChip` stores the label it creates in `assumptionValues_[i]`, which is how later
    // renders reach the value of chip i.
    chips->addWidget(summaryChip(labels[i].first, labels[i].second, assumptionValues_[i], chipsRow));
  }

  auto* settings =
      new QPushButton(icon(IconName::chevronRight, QPalette::Highlight, 18), QStringLiteral("Plan Settings"));
  settings->setObjectName(QStringLiteral("key-assumptions-plan-settings"));
  settings->setProperty("variant", "text");
  // On a button, the right-to-left direction puts the icon after the text, so the chevron follows
  // the words.
  settings->setLayoutDirection(Qt::RightToLeft);
  connect(settings, &QPushButton::clicked, this, [this] { go({.workspaceTab = app::PlanWorkspaceTab::assumptions}); });
  assumptions_ = new AssumptionsDisclosure(container_, planId_, assumptionsSection, line, settings, chipsRow);
  assumptionsSlot_->layout()->addWidget(assumptions_);
}

// Starts the task and returns at once; a failure goes to the report made for this action, not to
// the caller.
void ResultsPage::solveFromPlan() {
  startReportingFailure(askFindAnswersAboutPlan(container_, planId_, std::nullopt), reportFailure(solveAction));
}

// The tax profile card, the cue and the Plan Settings button all navigate through here, so their
// failures are reported in the same way.
void ResultsPage::go(app::NavigationRequest request) {
  startReportingFailure(container_.notifier(app::navigatorProvider)->go(std::move(request)),
                        reportFailure(navigateAction));
}

FailureReport ResultsPage::reportFailure(const char* action) {
  return unexpectedFailureReport(this, action);
}

bool ResultsPage::event(QEvent* event) {
  // The chart and the table draw with the theme's colours: a new theme rebuilds them.
  if (event->type() == QEvent::ApplicationPaletteChange) {
    // Forced, because the tax profile has not changed and an ordinary call would return early. The
    // frame follows, since the projection's watcher has been made anew and the range chip depends
    // on it.
    renderMain(true);
    renderFrame();
  }
  return QWidget::event(event);
}

}  // namespace kestrova::ui
