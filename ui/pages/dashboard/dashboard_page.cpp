/*
 * Builds the dashboard page and keeps it in step with the app's state. Watchers on the providers
 * ask for a sync, which reads the state afresh and picks one of four views: loading, failed,
 * welcome or overview. Nothing is patched piece by piece: showOverview refills the widgets that
 * buildOverview created, reusing plan cards and plan watchers by plan id. Clicks change no widgets
 * directly; they start navigation tasks through run, and the page follows when the watched state
 * changes.
 */
#include "ui/pages/dashboard/dashboard_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <tuple>

#include "app/shaping/formatting.h"
#include "app/shaping/plan_metrics.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/plans/plan_checks.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/settings/global_settings_provider.h"
#include "app/state/simulation/plan_simulation_provider.h"
#include "app/state/simulation/simulation_provider.h"
#include "app/state/solver/solver_provider.h"
#include "ui/controls/app_card.h"
#include "ui/controls/app_error_state.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/layout_blocks.h"
#include "ui/controls/reporting_failure.h"
#include "ui/controls/unexpected_failure_report.h"
#include "ui/dialogs/policy_links.h"
#include "ui/pages/cards/core_loop_guidance_card.h"
#include "ui/pages/cards/solver_question_cards.h"
#include "ui/pages/dashboard/dashboard_overview.h"
#include "ui/results/ask_find_answers.h"
#include "ui/results/plan_comparison_table.h"
#include "ui/results/verdict_block.h"
#include "ui/text/plain_label.h"
#include "ui/text/plan_date_range.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"
#include "ui/theme/icons.h"

namespace kestrova::ui {
namespace {

// Stands in SettingsShown while no settings are available. The verdict is set only with a complete
// tax profile, which needs loaded settings, so it is judged against the user's own target and not
// this one.
constexpr double targetWithoutSettings = 0.9;
constexpr const char* openThePage = "open the page";
constexpr const char* createThePlan = "create the plan";

QString qs(const std::string& text) {
  return QString::fromStdString(text);
}

// Whether it loads or failed, and its value (or the value type's empty one).
template <typename T>
std::tuple<bool, bool, T> asyncShape(const app::reactive::AsyncValue<T>& value) {
  // Keeps a value that is still held during a reload or after an error: a reloading list gives
  // true, false and the old list. Callers must look at the flags before they take an empty value
  // for "nothing there".
  return {value.isLoading(), value.hasError(), value.valueOrNull() ? *value.valueOrNull() : T{}};
}

// A settled value of a projection or a simulation: none while it runs or after it failed.
template <typename T>
T settled(const app::reactive::AsyncValue<T>& value) {
  // Stricter than asyncShape: a value left over from an earlier run is dropped while a new one
  // loads, so the comparison does not mix old results with fresh ones. For the shared pointers
  // used here the result is then null.
  if (value.isLoading() || value.hasError() || !value.hasValue()) return T{};
  return value.value();
}

// The part of the settings that this page depends on. Equality compares the household by pointer,
// so a new context object counts as a change even when its contents are the same.
struct SettingsShown {
  bool loaded = false;
  double target = targetWithoutSettings;
  std::shared_ptr<const engine::UserAccountContext> household;
  bool operator==(const SettingsShown&) const = default;
};

SettingsShown settingsShownIn(const app::reactive::AsyncValue<app::GlobalSettings>& settings) {
  // An error gives the defaults even if an older value is held, while a reload that still has its
  // value counts as loaded.
  if (settings.hasError() || !settings.hasValue()) return {};
  return {true, settings.value().successRateTarget, settings.value().userContext};
}

// Running and the plan last answered about are all the page needs from the solver session, so
// other parts of that state do not count in a comparison of two of these.
struct SolverShown {
  bool running = false;
  std::optional<std::string> answeredPlanId;
  bool operator==(const SolverShown&) const = default;
};

SolverShown solverShownIn(const app::SolverSessionState& state) {
  SolverShown shown{.running = state.isRunning()};
  // The plan id comes from the draft, but only once a result holds an answer. A running or
  // unanswered question therefore leaves it empty, and the checklist step stays open.
  if (state.result && state.result->answer) shown.answeredPlanId = state.draft.sourcePlanId;
  return shown;
}

QLabel* wrapped(const QString& text, const char* role, QWidget* parent) {
  QLabel* label = plainLabel(text, parent);
  if (role) label->setProperty("textRole", role);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// One reading of the state the page depends on, taken at the start of a sync so that the later
// decisions agree with each other. Projections and simulations are not in it; showOverview reads
// those for each plan.
struct DashboardPage::Inputs {
  bool plansLoading = false;
  bool plansFailed = false;
  app::PlanList plans;
  engine::FinancialPlanPtr selected;
  bool financialsLoading = false;
  app::CurrentFinancialStatePtr financials;
  SettingsShown settings;
  app::MoneyDisplayMode mode = app::MoneyDisplayMode::todayMoney;
  SolverShown solver;

  // The loaded check comes first, since the household is null until there are settings. This
  // answer also decides whether plan watchers, the verdict and the comparison table are in use.
  bool taxProfileComplete() const { return settings.loaded && app::hasCompleteTaxProfile(settings.household.get()); }
};

// The overview is built before the watchers and the first sync, because sync writes straight into
// its widgets. The welcome view stays null until a sync finds no plans.
DashboardPage::DashboardPage(app::reactive::ProviderContainer& container, NewPlanAsker askNewPlan, QWidget* parent)
    : QWidget(parent), container_(container), askNewPlan_(std::move(askNewPlan)) {
  setObjectName(QStringLiteral("dashboard-page"));
  stack_ = new QStackedLayout(this);

  loading_ = pageLoadingIndicator(QStringLiteral("dashboard-loading"), this);
  stack_->addWidget(loading_);
  failed_ = new AppErrorState(
      QStringLiteral("load plans"), std::nullopt, [this] { app::retryLoadingPlans(container_); }, this);
  stack_->addWidget(failed_);
  overview_ = buildOverview();
  stack_->addWidget(overview_);

  // Connecting through the raw pointer before the move is sound: moving a unique_ptr passes on
  // ownership and leaves the watcher at the same address.
  const auto watch = [this](auto watcher) {
    connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &DashboardPage::scheduleSync);
    watchers_.push_back(std::move(watcher));
  };
  using app::reactive::StateWatcher;
  watch(std::make_unique<StateWatcher>(container_, app::plansProvider, asyncShape<app::PlanList>));
  watch(std::make_unique<StateWatcher>(container_, app::selectedPlanProvider,
                                       [](const engine::FinancialPlanPtr& plan) { return plan; }));
  watch(std::make_unique<StateWatcher>(container_, app::currentFinancialStateProvider,
                                       asyncShape<app::CurrentFinancialStatePtr>));
  watch(std::make_unique<StateWatcher>(container_, app::globalSettingsProvider, settingsShownIn));
  watch(std::make_unique<StateWatcher>(container_, app::moneyDisplayModeProvider,
                                       [](app::MoneyDisplayMode mode) { return mode; }));
  watch(std::make_unique<StateWatcher>(container_, app::solverProvider, solverShownIn));
  // The first sync runs directly, so the page already has a view when the constructor returns.
  sync();
}

// Builds the view for a user without plans. centredPageColumn hands back the column through its
// second argument; widgets are parented to the widget that holds the column, while the returned
// outer widget is what goes into the stack.
QWidget* DashboardPage::buildWelcome() {
  QVBoxLayout* column = nullptr;
  QWidget* scroll = centredPageColumn(QStringLiteral("dashboard-welcome"), column, this);
  QWidget* holder = column->parentWidget();

  auto* brand = new QWidget(holder);
  brand->setObjectName(QStringLiteral("dashboard-welcome-brand-header"));
  auto* brandColumn = new QVBoxLayout(brand);
  brandColumn->setContentsMargins(0, 0, 0, 0);
  brandColumn->setSpacing(Spacing::md);
  auto* brandRow = new QHBoxLayout;
  brandRow->setSpacing(Spacing::lg);
  brandRow->addWidget(new ProductLogo(64, brand), 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(Spacing::xs);
  names->addWidget(wrapped(QStringLiteral("Welcome to Kestrova"), "headline", brand));
  names->addWidget(wrapped(QStringLiteral("Your retirement, orchestrated."), "primary", brand));
  brandRow->addLayout(names, 1);
  brandColumn->addLayout(brandRow);
  brandColumn->addWidget(wrapped(
      QStringLiteral("Model income, expenses, taxes, and investments day by day—so you can plan with confidence."),
      nullptr, brand));
  column->addWidget(brand);

  auto* start = new QVBoxLayout;
  start->setSpacing(Spacing::sm);
  start->addWidget(wrapped(QStringLiteral("Start with a question"), "title", holder));
  start->addWidget(wrapped(QStringLiteral("Find Answers helps you explore your future with a few quick numbers. Pick a "
                                          "question to get started, then turn your answer into a plan."),
                           "muted", holder));
  start->addWidget(planStorageNotice(false, holder));
  column->addLayout(start);

  // Set only here, so questions_ may be used only after the welcome view is built; sync keeps to
  // that order.
  questions_ = new SolverQuestionCards(
      solverQuestionOptions(), Spacing::sm, [this](app::SolverQuestion question) { pickQuestion(question); }, holder);
  column->addWidget(questions_);

  // Starts without a parent because it is handed to the AppCard below as its child.
  auto* scratch = new QWidget;
  auto* scratchColumn = new QVBoxLayout(scratch);
  scratchColumn->setContentsMargins(0, 0, 0, 0);
  scratchColumn->setSpacing(Spacing::md);
  auto* create = new QPushButton(icon(IconName::add, QPalette::ButtonText, 18),
                                 QStringLiteral("Create a plan from scratch"), scratch);
  create->setObjectName(QStringLiteral("dashboard-create-plan"));
  connect(create, &QPushButton::clicked, this, &DashboardPage::createPlan);
  scratchColumn->addWidget(create, 0, Qt::AlignLeft);
  scratchColumn->addWidget(wrapped(QStringLiteral("To build a useful plan, set up your household in Settings > "
                                                  "Household, then enter your starting accounts and balances in "
                                                  "Current Financials."),
                                   nullptr, scratch));
  scratchColumn->addWidget(wrapped(QStringLiteral("Household includes birth details and tax state. Current Financials "
                                                  "includes accounts, assets, and debts."),
                                   "muted", scratch));
  column->addWidget(new AppCard({.child = scratch}, holder));
  column->addStretch(1);
  return scroll;
}

// Creates the widgets of the overview with empty values and keeps pointers to the changing ones.
// showOverview supplies the texts, rows and cards on each sync, so new state-dependent content
// belongs there and not here.
QWidget* DashboardPage::buildOverview() {
  QVBoxLayout* column = nullptr;
  QWidget* scroll = centredPageColumn(QStringLiteral("dashboard-overview"), column, this);
  QWidget* holder = column->parentWidget();

  auto* heading = new QVBoxLayout;
  heading->setSpacing(Spacing::xs);
  heading->addWidget(wrapped(QStringLiteral("Dashboard"), "headline", holder));
  subtitle_ = wrapped(QString(), "muted", holder);
  subtitle_->setObjectName(QStringLiteral("dashboard-subtitle"));
  heading->addWidget(subtitle_);
  column->addLayout(heading);

  verdict_ = new VerdictBlock(holder);
  verdict_->setObjectName(QStringLiteral("dashboard-comparison-verdict"));
  column->addWidget(verdict_);
  checklist_ = new CoreLoopGuidanceCard(holder);
  column->addWidget(checklist_);

  planCount_ = new MetricTile(QStringLiteral("Plans"), QString(), QStringLiteral("Scenarios available"));
  planCount_->setObjectName(QStringLiteral("dashboard-plan-count"));
  netWorth_ =
      new MetricTile(QStringLiteral("Current net worth"), QString(), QStringLiteral("Shared current financials"));
  netWorth_->setObjectName(QStringLiteral("dashboard-net-worth"));
  column->addWidget(metricRow({planCount_, netWorth_}, holder));

  comparison_ = new PlanComparisonTable([this](const std::string& planId) { openPlan(planId); }, holder);
  column->addWidget(comparison_);

  auto* plansHeader = new QHBoxLayout;
  plansHeader->addWidget(wrapped(QStringLiteral("Plans"), "title", holder), 1);
  auto* newPlan = new QPushButton(icon(IconName::add, QPalette::ButtonText, 18), QStringLiteral("New Plan"), holder);
  newPlan->setObjectName(QStringLiteral("dashboard-new-plan"));
  connect(newPlan, &QPushButton::clicked, this, &DashboardPage::createPlan);
  plansHeader->addWidget(newPlan);
  column->addLayout(plansHeader);
  // The plan cards get a holder of their own, with a flow layout, so cards can be added and
  // removed without touching the rest of the column.
  cardsHolder_ = new QWidget(holder);
  cards_ = new FlowLayout(Spacing::lg, Spacing::lg, cardsHolder_);
  cards_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(cardsHolder_);
  column->addStretch(1);
  return scroll;
}

// Watchers come here instead of calling sync, which leaves the timing of the update to nextSync_.
void DashboardPage::scheduleSync() {
  nextSync_.request();
}

DashboardPage::Inputs DashboardPage::readInputs() const {
  Inputs inputs;
  const auto plans = container_.read(app::plansProvider);
  std::tie(inputs.plansLoading, inputs.plansFailed, inputs.plans) = asyncShape(plans);
  // A reload keeps the list it had.
  inputs.plansLoading = inputs.plansLoading && !plans.hasValue();
  // A failed reload keeps the list as well. The error view is for a failure with no list to show.
  inputs.plansFailed = inputs.plansFailed && !plans.hasValue();
  try {
    inputs.selected = container_.read(app::selectedPlanProvider);
  } catch (...) {
    // No plans loaded: the focus is the first plan.
  }
  const auto financials = container_.read(app::currentFinancialStateProvider);
  inputs.financialsLoading = financials.isLoading() && !financials.hasValue();
  // An error leaves the financials null even if an older value is held; showOverview then counts a
  // net worth of 0.
  if (!financials.hasError() && financials.hasValue()) inputs.financials = financials.value();
  inputs.settings = settingsShownIn(container_.read(app::globalSettingsProvider));
  inputs.mode = container_.read(app::moneyDisplayModeProvider);
  inputs.solver = solverShownIn(container_.read(app::solverProvider));
  return inputs;
}

// Chooses the view from one reading of the state. Plan watchers are brought up to date first,
// before any early return, so they match the plans whichever view follows. Failure is tested
// before loading, and the empty list only after both, because a list that has not arrived is empty
// too.
void DashboardPage::sync() {
  const Inputs inputs = readInputs();
  syncPlanWatchers(inputs);
  if (inputs.plansFailed) return showView(View::failed);
  if (inputs.plansLoading) return showView(View::loading);
  if (inputs.plans.empty()) {
    if (inputs.financialsLoading) return showView(View::loading);
    // Built when first needed: a user with plans may never see it.
    if (!welcome_) {
      welcome_ = buildWelcome();
      stack_->addWidget(welcome_);
    }
    // Repeated on every sync that lands here, so the cards are disabled while the solver runs and
    // enabled again when it stops.
    questions_->setCardsEnabled(!inputs.solver.running);
    return showView(View::welcome);
  }
  if (inputs.financialsLoading) return showView(View::loading);
  showOverview(inputs);
  showView(View::overview);
}

// The welcome view must exist before it is asked for, since its pointer is null until sync builds
// it. Setting the current widget is skipped when it is already shown.
void DashboardPage::showView(View view) {
  view_ = view;
  QWidget* shown = view == View::loading   ? loading_
                   : view == View::failed  ? failed_
                   : view == View::welcome ? welcome_
                                           : overview_;
  if (stack_->currentWidget() != shown) stack_->setCurrentWidget(shown);
}

// Keeps one pair of watchers, projection and simulation, for each plan. Survivors move into a new
// map, and whatever is left in the old one is destroyed at the end: with watchers for a and b and
// plans b and c, b is moved, c is created and a goes. An incomplete tax profile keeps none.
void DashboardPage::syncPlanWatchers(const Inputs& inputs) {
  std::map<std::string, std::vector<std::unique_ptr<app::reactive::StateWatcher>>> kept;
  if (inputs.taxProfileComplete()) {
    for (const engine::FinancialPlanPtr& plan : inputs.plans) {
      auto found = planWatchers_.find(plan->id);
      if (found != planWatchers_.end()) {
        // Moving the map node keeps the same watcher objects, so their connections stay and must
        // not be made a second time.
        kept.insert(planWatchers_.extract(found));
        continue;
      }
      std::vector<std::unique_ptr<app::reactive::StateWatcher>> watchers;
      watchers.push_back(std::make_unique<app::reactive::StateWatcher>(container_, app::simulationProvider(plan->id),
                                                                       asyncShape<app::PlanProjectionRunPtr>));
      watchers.push_back(std::make_unique<app::reactive::StateWatcher>(
          container_, app::planSimulationProvider(plan->id), asyncShape<app::SimulationResultPtr>));
      for (const auto& watcher : watchers) {
        connect(watcher.get(), &app::reactive::StateWatcher::changed, this, &DashboardPage::scheduleSync);
      }
      kept.emplace(plan->id, std::move(watchers));
    }
  }
  planWatchers_ = std::move(kept);
}

// Fills the overview from the inputs. There must be at least one plan, as the focus falls back to
// the first; sync sends an empty list to the welcome view instead.
void DashboardPage::showOverview(const Inputs& inputs) {
  const std::vector<engine::FinancialPlanPtr> sorted = plansByStartDate(inputs.plans);
  engine::FinancialPlanPtr focus = inputs.plans.front();
  for (const engine::FinancialPlanPtr& plan : inputs.plans) {
    // Matching by id takes the plan from the current list, not the object the selection holds.
    // With no match the focus stays on the first plan in the list's own order, not the sorted one.
    if (inputs.selected && plan->id == inputs.selected->id) focus = plan;
  }
  focusPlanId_ = focus->id;
  const bool complete = inputs.taxProfileComplete();

  std::vector<PlanComparisonRow> rows;
  // Without a complete tax profile the rows stay empty. The focus row is then null, and the
  // projection and simulation steps read as not done.
  if (complete) {
    const app::MoneyDisplayMode mode = inputs.mode;
    const DisplayValue displayValue = [mode](const engine::ProjectionPeriodSummary& summary, double value) {
      return app::projectSummaryMoneyValue(mode, summary, value);
    };
    rows.reserve(sorted.size());
    for (const engine::FinancialPlanPtr& plan : sorted) {
      // Either may come back null, while running or after a failure, and the row is still added so
      // that each plan keeps its place in the table.
      const app::PlanProjectionRunPtr run = settled(container_.read(app::simulationProvider(plan->id)));
      const app::SimulationResultPtr simulation = settled(container_.read(app::planSimulationProvider(plan->id)));
      rows.push_back(planComparisonRow(plan->id, plan->name, run, simulation.get(), displayValue));
    }
  }
  const PlanComparisonRow* focusRow = nullptr;
  for (const PlanComparisonRow& row : rows) {
    // Points into rows, so rows must not grow or be reordered after this.
    if (row.id == focus->id) focusRow = &row;
  }

  subtitle_->setText(dashboardSubtitle(inputs.plans.size(), focus->name));
  verdict_->setVisible(complete);
  if (complete) {
    verdict_->setVerdict(planComparisonVerdict(rows, inputs.settings.target), planComparisonFootnote(rows));
  }

  // The checklist keeps its callbacks after this function returns, so they capture a copy of the
  // id and not a reference to the plan.
  const std::string focusId = focus->id;
  const DashboardProgress progress{
      .taxProfileComplete = complete,
      .hasCurrentFinancials = app::hasAnyCurrentFinancials(inputs.financials.get()),
      .focusHasInputs = !focus->incomes.empty() || !focus->expenses.empty(),
      .focusProjectionLasts = focusRow && focusRow->hasProjection() &&
                              focusRow->projection->status != engine::PlanProjectionStatus::outOfFunds,
      .focusSimulated = focusRow && focusRow->successRate.has_value(),
      .focusAnswered = inputs.solver.answeredPlanId == focusId};
  const DashboardStepActions actions{
      .openSettings = [this] { run(container_.notifier(app::navigatorProvider)->openSettings(), openThePage); },
      .openCurrentFinancials = [this] { go({.destination = app::ShellDestination::currentFinancials}); },
      .openCashFlow = [this, focusId] { openPlan(focusId, app::PlanWorkspaceTab::cashFlow); },
      .openProjection = [this, focusId] { openPlan(focusId, app::PlanWorkspaceTab::projection); },
      .openSimulation = [this, focusId] { openPlan(focusId, app::PlanWorkspaceTab::simulation); },
      .askQuestion = [this, focusId] { run(askFindAnswersAboutPlan(container_, focusId, std::nullopt), openThePage); }};
  checklist_->setItems(dashboardGuidanceItems(progress, actions));

  const double netWorth =
      inputs.financials ? app::calculateSnapshotTotals(inputs.financials->toFinancialSnapshot()).netWorth : 0;
  // The financials are shared by all plans, so the tile and every card show this same text.
  const QString netWorthText = qs(app::formatCurrencyCompact(netWorth));
  planCount_->value()->setText(QString::number(inputs.plans.size()));
  netWorth_->value()->setText(netWorthText);

  comparison_->setVisible(complete);
  if (complete) comparison_->setRows(rows, inputs.mode);

  std::vector<std::string> order;
  for (const engine::FinancialPlanPtr& plan : sorted) {
    order.push_back(plan->id);
    // A reference to the map's own slot: an unknown id inserts a null pointer, and the line below
    // fills it in. A known plan keeps its card and only gets a new summary.
    PlanSummaryCard*& card = cardsById_[plan->id];
    if (!card) card = new PlanSummaryCard([this](const std::string& planId) { openPlan(planId); }, cardsHolder_);
    const app::AnnualCashFlowTotals totals = app::calculateAnnualCashFlowTotals(*plan);
    const QString year = QString::number(totals.year);
    card->setSummary({.planId = plan->id,
                      .name = qs(plan->name),
                      .dateRange = qs(planDateRangeText(*plan, inputs.settings.household.get())),
                      .currentNetWorth = netWorthText,
                      .incomeLabel = QStringLiteral("Annual income (") + year + QStringLiteral(")"),
                      .income = qs(app::formatCurrencyCompact(totals.annualIncome)),
                      .expensesLabel = QStringLiteral("Annual expenses (") + year + QStringLiteral(")"),
                      .expenses = qs(app::formatCurrencyCompact(totals.annualExpenses))});
  }
  for (auto it = cardsById_.begin(); it != cardsById_.end();) {
    if (std::find(order.begin(), order.end(), it->first) == order.end()) {
      // The card may be the one whose click is still being handled, and deleteLater keeps it alive
      // until control is back in the event loop. Its id has also left the order, so cardOrder_ is
      // replaced below and planCards does not look up an erased card.
      it->second->deleteLater();
      it = cardsById_.erase(it);
    } else {
      ++it;
    }
  }
  if (order != cardOrder_) {
    // The layout places cards in the order they were added, so a new order means taking them all
    // out and adding them again. A card made in this pass is not in the layout yet, and removing
    // it does nothing.
    for (const std::string& id : order) cards_->removeWidget(cardsById_.at(id));
    // Added to a shown page, a card shows itself after this turn; showing it now would lay it
    // out at once, before the page has its width.
    for (const std::string& id : order) cards_->addWidget(cardsById_.at(id));
    cardOrder_ = std::move(order);
  }
}

// Returns the cards in the order shown, not in the id order of the map.
std::vector<PlanSummaryCard*> DashboardPage::planCards() const {
  std::vector<PlanSummaryCard*> cards;
  for (const std::string& id : cardOrder_) cards.push_back(cardsById_.at(id));
  return cards;
}

// The page's navigation tasks all start here. The caller gets no result back, so a failure is
// reported through the handler and cannot be caught at the call.
void DashboardPage::run(QCoro::Task<bool> move, const char* action) {
  startReportingFailure(std::move(move), unexpectedFailureReport(this, action));
}

void DashboardPage::go(app::NavigationRequest request) {
  run(container_.notifier(app::navigatorProvider)->go(std::move(request)), openThePage);
}

// Checklist steps pass the tab to open; clicks in the comparison table and on plan cards leave it
// out.
void DashboardPage::openPlan(const std::string& planId, std::optional<app::PlanWorkspaceTab> tab) {
  run(container_.notifier(app::navigatorProvider)->openPlan(planId, tab), openThePage);
}

void DashboardPage::createPlan() {
  const PlanCreationFailure failed = [report =
                                          unexpectedFailureReport(this, createThePlan)](const std::exception& error) {
    // Inside a catch block the current exception keeps its real type. Outside one, the fallback
    // copies just the std::exception part, so a derived type and its message can be lost.
    const std::exception_ptr current = std::current_exception();
    report(current ? current : std::make_exception_ptr(error));
  };
  // The new plan is asked for in the request's prepare step, so asking and creating belong to the
  // navigation and do not run ahead of it.
  go({.destination = app::ShellDestination::planWorkspace,
      .prepare = askAndCreatePlan(this, container_, askNewPlan_, failed)});
}

void DashboardPage::pickQuestion(app::SolverQuestion question) {
  // The step captures the container and not the page, so it does not depend on the page still
  // being there. The captures live in the closure, not in the coroutine's frame, so the closure
  // has to outlive the task it returns.
  app::reactive::ProviderContainer* container = &container_;
  go({.destination = app::ShellDestination::solver,
      .prepare = [container, question](app::NavigationRequest&) -> QCoro::Task<bool> {
        container->notifier(app::solverProvider)->startStandaloneQuestion(question);
        co_return true;
      }});
}

}  // namespace kestrova::ui
