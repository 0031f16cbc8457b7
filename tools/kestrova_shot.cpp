// kestrova-shot: renders one view of the real app into a PNG, for looking at screens.
//   kestrova-shot [--theme light|dark] [--size WxH] [--seed FILE] VIEW OUT.png
// --seed restores a backup document (an unprotected backup file) into the user's data before
// the window is made, replacing what was there. VIEW is "terms", a destination name (dashboard, currentFinancials,
// history, solver, planWorkspace, help, settings), "planWorkspace/<tab>" or "settings/<tab>". The terms are accepted
// first unless VIEW is "terms". VIEW "resultsPanel" is the projection results panel of the first stored plan (seed
// one), with its table open; "resultsPanel/columns" is its column picker. VIEW "signIn" is the dashboard with the
// sign-in dialog open. VIEW "incomeDialog" is the item dialog on the first income of the Income & Expenses tab. VIEW
// "impactBar" is the Projection tab of the first plan with a draft that adds a 12,000 a year expense, once its impact
// comparisons are in. VIEW "simulationResults" is the Simulation tab of the first plan after a run of its simulation.
// VIEW "simulationScenario" is the same scrolled to its scenario card, with the year-by-year table open.
// VIEW "simulationDistribution" is the same scrolled to its final net worth distribution.
// VIEW "rothConversions" is the Plan Settings tab scrolled to its Roth conversion strategies, one of them open. VIEW
// "solverAnswer" is Find Answers with a finished answer to the spending question on the quick numbers, measured by
// one steady projection. VIEW "helpPicture/<id>" renders the page area of a help picture ("find-answers",
// "projection", "roth-strategies") at the picture's size in pixels (give --scale 2) and fails when a mark of the
// picture does not frame its widget; "helpScreenshot/<id>" is the help page with that picture's dialog open. Run it
// through scripts/screenshot, which gives it a display and throwaway folders.
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "app/data/backup/app_backup_service.h"
#include "app/data/backup/backup_file_service.h"
#include "app/reactive/provider_container.h"
#include "app/services/terms_acceptance.h"
#include "app/services/user_defaults.h"
#include "app/state/backup/backup_service_providers.h"
#include "app/state/navigation/expansion_providers.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/plan_review_provider.h"
#include "app/state/plans/plan_selection.h"
#include "app/state/plans/plans_provider.h"
#include "app/state/simulation/plan_impact_providers.h"
#include "app/state/simulation/plan_simulation_provider.h"
#include "app/state/solver/solver_provider.h"
#include "engine/plan/roth_conversion_strategy.h"
#include "runner/main_window.h"
#include "ui/controls/app_card.h"
#include "ui/controls/scroll_into_view.h"
#include "ui/dialogs/account_dialogs.h"
#include "ui/dialogs/help_screenshot_dialog.h"
#include "ui/editors/roth_conversion_card.h"
#include "ui/pages/cashflow/cash_flow_page.h"
#include "ui/pages/plansettings/plan_settings_page.h"
#include "ui/pages/solver/solver_answer_card.h"
#include "ui/results/net_worth_percentiles_panel.h"
#include "ui/results/results_panel_binding.h"
#include "ui/results/scenario_projection_card.h"
#include "ui/shell/app_root.h"
#include "ui/shell/navigation_surface.h"
#include "ui/text/help_screenshots.h"
#include "ui/theme/design_scale.h"

namespace {

using namespace kestrova;

struct Request {
  app::AppThemeMode theme = app::AppThemeMode::light;
  QSize size{800, 600};
  QString view;
  QString output;
  std::optional<QString> seed;
};

int usage(const char* problem) {
  std::fprintf(stderr,
               "kestrova-shot: %s\nusage: kestrova-shot [--theme light|dark] [--size WxH] [--seed FILE] VIEW OUT.png\n",
               problem);
  return 2;
}

std::optional<QSize> parseSize(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('x'));
  bool okWidth = false, okHeight = false;
  if (parts.size() != 2) return std::nullopt;
  const QSize size(parts[0].toInt(&okWidth), parts[1].toInt(&okHeight));
  if (!okWidth || !okHeight || size.width() < 320 || size.height() < 240) return std::nullopt;
  return size;
}

// Moves the shell to the view's destination and tab; false for an unknown view.
bool navigate(app::reactive::ProviderContainer& container, const QString& view) {
  const QStringList parts = view.split(QLatin1Char('/'));
  const auto destination = app::shellDestinationNames.parse(parts[0].toStdString());
  if (!destination || parts.size() > 2) return false;
  app::NavigationRequest request{.destination = destination};
  if (parts.size() == 2 && *destination == app::ShellDestination::settings) {
    // "settings/preferences": a tab of Settings.
    request.settingsTab = app::settingsTabNames.parse(parts[1].toStdString());
    if (!request.settingsTab) return false;
  } else if (parts.size() == 2) {
    request.workspaceTab = app::planWorkspaceTabNames.parse(parts[1].toStdString());
    if (*destination != app::ShellDestination::planWorkspace || !request.workspaceTab) return false;
  }
  QCoro::waitFor(container.notifier(app::navigatorProvider)->go(std::move(request)));
  return true;
}

// Restores the backup document in `path` through the backup service, into the encrypted store
// the app opens next; yields the failure's text, none when the restored data reached the disk.
QCoro::Task<std::optional<std::string>> restoreSeed(std::filesystem::path path) {
  try {
    app::reactive::ProviderContainer container;
    const app::AppBackupEnvelope envelope =
        app::AppBackupService::decodeBackupEnvelope(app::BackupFileService::readText(path));
    const std::shared_ptr<app::AppBackupService> backups = container.read(app::appBackupServiceProvider);
    QCoro::Task<app::BackupRestoreOutcome> restoring = backups->restoreBackupEnvelope(envelope);
    const app::BackupRestoreOutcome outcome = co_await std::move(restoring);
    if (outcome.diskError) std::rethrow_exception(outcome.diskError);
    co_return std::nullopt;
  } catch (const std::exception& error) {
    co_return error.what();
  }
}

bool seed(const QString& path) {
  // waitFor never returns from a task that throws: the task catches its own failures.
  const std::optional<std::string> failure = QCoro::waitFor(restoreSeed(path.toStdString()));
  if (failure) std::fprintf(stderr, "kestrova-shot: cannot seed from %s: %s\n", qPrintable(path), failure->c_str());
  return !failure;
}

// Runs the event loop until `done` holds or `milliseconds` pass; whether it holds.
bool waitUntil(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

// Loads the plans list; false when it did not settle in time.
bool waitForPlans(app::reactive::ProviderContainer& container) {
  const app::reactive::Subscription plans = container.listen(app::plansProvider, [](const auto&, const auto&) {});
  return waitUntil(
      [&] {
        const auto state = container.read(app::plansProvider);
        return state.hasError() || (!state.isLoading() && state.hasValue());
      },
      20'000);
}

int saveAfterPaint(QWidget& widget, const QString& output) {
  int status = 0;
  QTimer::singleShot(500, &widget, [&] {
    if (!widget.grab().toImage().save(output)) {
      std::fprintf(stderr, "kestrova-shot: cannot write %s\n", qPrintable(output));
      status = 1;
    }
    QApplication::exit(status);
  });
  QApplication::exec();
  return status;
}

int shootResultsPanel(QApplication& application, const Request& request) {
  app::AppearanceSettings appearance;
  appearance.themeMode = request.theme;
  const ui::AppTheme theme = ui::themeFor(appearance, false);
  theme.applyTo(application);

  app::reactive::ProviderContainer container;
  if (!waitForPlans(container) || container.read(app::plansProvider).hasError() ||
      container.read(app::plansProvider).value().empty()) {
    return usage("resultsPanel needs a stored plan: give --seed");
  }
  const std::string planId = container.read(app::plansProvider).value().front()->id;

  ui::ResultsPanel panel(theme, [](const std::string& context, const std::exception_ptr& error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kestrova-shot: %s: %s\n", context.c_str(), e.what());
    }
  });
  new ui::ResultsPanelBinding(container, planId, &panel);
  emit panel.tableToggled();
  panel.resize(request.size);
  panel.show();
  waitUntil([&] { return panel.inputs().projection != ui::ResultsPanelInputs::Projection::loading; }, 60'000);
  // The legacy value follows the run from the worker pool, and the page's height counts its callout.
  waitUntil([&] { return panel.inputs().legacy.has_value(); }, 10'000);
  // Tall enough for the whole page, so that one image shows the verdict, chips, chart and table.
  QApplication::processEvents();
  if (request.view.endsWith(QLatin1String("/columns"))) {
    panel.openColumnPicker();
    return saveAfterPaint(*panel.columnPicker(), request.output);
  }
  const int pageHeight = panel.page()->widget()->sizeHint().height();
  panel.resize(request.size.width(), std::max(request.size.height(), pageHeight));
  return saveAfterPaint(panel, request.output);
}

// The item dialog on the first income of the shown Income & Expenses tab (a new income when the
// plan has none).
QDialog* openIncomeDialog(QWidget& window) {
  auto* page = window.findChild<ui::CashFlowPage*>();
  if (!waitUntil([&] { return (page = window.findChild<ui::CashFlowPage*>()) && page->shown(); }, 20'000)) {
    return nullptr;
  }
  const auto& incomes = page->shown()->incomes;
  page->editIncome(incomes.empty() ? std::nullopt : std::optional(incomes.front().id));
  waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5'000);
  return qobject_cast<QDialog*>(QApplication::activeModalWidget());
}

// Adds a yearly expense to the shown plan's draft and waits until both impact comparisons are in.
void raiseSpending(app::reactive::ProviderContainer& container) {
  const std::optional<std::string> planId = container.read(app::effectiveSelectedPlanIdProvider);
  if (!planId) return;
  const auto review = QCoro::waitFor(container.readFuture(app::planReviewProvider(*planId)));
  std::vector<engine::ExpensePtr> expenses = review.draftPlan->expenses;
  expenses.push_back(std::make_shared<const engine::Expense>(
      engine::ExpenseParams{.flow = {.id = "shot-travel", .name = "Travel", .annualAmount = 12000}}));
  container.notifier(app::planReviewProvider(*planId))
      ->updateDraftPlan(
          std::make_shared<const engine::FinancialPlan>(review.draftPlan->copyWith({.expenses = expenses})));
  waitUntil(
      [&] {
        return !container.read(app::planProjectionImpactProvider(*planId)).isLoading() &&
               !container.read(app::planSimulationImpactProvider(*planId)).isLoading();
      },
      120'000);
}

// Runs the shown plan's simulation and waits for its result and the yearly series after it.
void runSimulation(app::reactive::ProviderContainer& container) {
  const std::optional<std::string> planId = container.read(app::effectiveSelectedPlanIdProvider);
  if (!planId) return;
  QCoro::waitFor(container.notifier(app::planSimulationProvider(*planId))->run());
  QElapsedTimer settle;
  settle.start();
  // The yearly percentiles and the scenario's detail follow the result.
  waitUntil([&] { return settle.elapsed() > 3'000; }, 10'000);
}

// The scenario card's year-by-year table, open and scrolled into view.
void showScenarioTable(QWidget& window, app::reactive::ProviderContainer& container) {
  const std::optional<std::string> planId = container.read(app::effectiveSelectedPlanIdProvider);
  if (!planId) return;
  container.notifier(app::assumptionsExpansionProvider(*planId))->expand("scenario-detail-table");
  waitUntil([] { return false; }, 500);
  if (auto* card = window.findChild<ui::ScenarioProjectionCard*>()) ui::scrollIntoView(*card);
}

// The Plan Settings tab's Roth conversions, open on the plan's first strategy (a new one when the
// plan has none), scrolled into view.
void openRothConversions(QWidget& window, app::reactive::ProviderContainer& container) {
  ui::PlanSettingsPage* page = nullptr;
  if (!waitUntil([&] { return (page = window.findChild<ui::PlanSettingsPage*>()) != nullptr; }, 20'000)) return;
  ui::RothConversionCard* card = page->rothConversions();
  const std::optional<std::string> planId = container.read(app::effectiveSelectedPlanIdProvider);
  if (!planId) return;
  const engine::FinancialPlanPtr plan = container.read(app::draftPlanProvider(*planId));
  if (plan->rothConversionStrategies.empty()) {
    card->addStrategy();
  } else {
    card->section()->setHostExpanded(true);
    container.notifier(app::rothConversionExpansionProvider(*planId))
        ->expand(plan->rothConversionStrategies.front()->strategyId);
  }
  waitUntil([] { return false; }, 500);
  if (auto* scroll = page->findChild<QScrollArea*>()) {
    scroll->verticalScrollBar()->setValue(card->mapTo(scroll->widget(), QPoint(0, 0)).y());
  }
}

// Asks the spending question of the quick numbers (in the household's state, else California)
// with one steady projection, and waits for its answer.
void answerQuickSpending(app::reactive::ProviderContainer& container) {
  const auto solver = container.notifier(app::solverProvider);
  solver->startStandaloneQuestion(app::SolverQuestion::spending);
  app::SolverDraft draft = container.read(app::solverProvider).draft;
  if (!draft.quickInputs.stateCode) draft.quickInputs.stateCode = "CA";
  draft.requireSuccessRate = false;
  solver->updateDraft(draft);
  const QCoro::Task<> running = solver->run();
  waitUntil([&] { return container.read(app::solverProvider).phase != app::SolverRunPhase::running; }, 120'000);
}

// The help pictures: the screen each shows, and the widgets each mark frames (a mark over more
// than one frames their union; "parent/child" names a child inside a parent, "parent/*" the
// union of the parent's shown children).
struct HelpPicture {
  ui::HelpScreenshot screenshot;
  QString destination;
  std::vector<QStringList> markedWidgets;
};

std::optional<HelpPicture> helpPictureFor(const QString& view) {
  const QString id = view.section(QLatin1Char('/'), 1);
  for (const ui::HelpScreenshot& screenshot : ui::buildHelpScreenshots()) {
    if (QString::fromStdString(screenshot.id) != id) continue;
    if (id == QLatin1String("find-answers")) {
      return HelpPicture{screenshot,
                         QStringLiteral("solver"),
                         {{QStringLiteral("solver-question-retirement-card")},
                          {QStringLiteral("solver-example-value-circle")},
                          {QStringLiteral("solver-example-nearby/*")},
                          {QStringLiteral("solver-example-badge")}}};
    }
    if (id == QLatin1String("projection")) {
      return HelpPicture{
          screenshot,
          QStringLiteral("planWorkspace/projection"),
          {{QStringLiteral("projection-verdict/verdict-headline"), QStringLiteral("projection-verdict/verdict-detail")},
           {QStringLiteral("projection-verdict/verdict-footnote")},
           {QStringLiteral("projection-field-chart")},
           {QStringLiteral("money-display-mode-selector")}}};
    }
    return HelpPicture{screenshot,
                       QStringLiteral("planWorkspace/assumptions"),
                       {{QStringLiteral("roth-strategy-switch-sam-bridge-conversion"),
                         QStringLiteral("edit-roth-strategy-sam-bridge-conversion")},
                        {QStringLiteral("plan-impact-bar")},
                        {QStringLiteral("discard-plan-changes-button"), QStringLiteral("save-plan-changes-button")}}};
  }
  return std::nullopt;
}

// The page area of the window: right of the navigation, below the title bar.
QRect pageArea(QWidget& window) {
  auto* navigation = window.findChild<QWidget*>(QStringLiteral("navigation-surface"));
  if (!navigation) return window.rect();
  const QPoint corner = navigation->mapTo(&window, QPoint(navigation->width() + 1, 0));
  return {corner, QPoint(window.width() - 1, window.height() - 1)};
}

// Sizes the window so that its page area is the picture's size in logical pixels (a half pixel
// rounded up; the image is cut to the exact size).
void fitPageArea(QWidget& window, const ui::HelpScreenshot& screenshot, double scale) {
  const QSize wanted(static_cast<int>(std::ceil(screenshot.width / scale)),
                     static_cast<int>(std::ceil(screenshot.height / scale)));
  for (int attempt = 0; attempt < 3 && pageArea(window).size() != wanted; ++attempt) {
    window.resize(window.size() + wanted - pageArea(window).size());
    waitUntil([] { return false; }, 300);
  }
}

// The scroll area around `widget`, scrolled so that `widget` starts a little below its top.
void scrollToTopOf(QWidget* widget) {
  if (!widget) return;
  for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
    if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
      scroll->verticalScrollBar()->setValue(widget->mapTo(scroll->widget(), QPoint(0, 0)).y() - ui::Spacing::lg);
      return;
    }
  }
}

// Saves the plan with its first Roth strategy switched off, then drafts it switched on for
// 2038-2055 at the 22 % bracket, and waits for both impact comparisons.
void draftRothStrategy(app::reactive::ProviderContainer& container) {
  const std::optional<std::string> planId = container.read(app::effectiveSelectedPlanIdProvider);
  if (!planId) return;
  const auto review = QCoro::waitFor(container.readFuture(app::planReviewProvider(*planId)));
  const engine::FinancialPlanPtr saved = review.draftPlan;
  if (saved->rothConversionStrategies.empty()) return;
  const auto* first =
      dynamic_cast<const engine::FillBracketRothConversion*>(saved->rothConversionStrategies.front().get());
  if (!first) return;
  const auto withStrategy = [&](bool disabled) {
    auto strategy = std::make_shared<engine::FillBracketRothConversion>(*first);
    strategy->name = "Fill the 22% bracket";
    strategy->disabled = disabled;
    strategy->startYear = 2038;
    strategy->endYear = 2055;
    strategy->targetTopRate = 0.22;
    std::vector<engine::RothConversionStrategyPtr> strategies = saved->rothConversionStrategies;
    strategies.front() = strategy;
    return std::make_shared<const engine::FinancialPlan>(saved->copyWith({.rothConversionStrategies = strategies}));
  };
  const auto notifier = container.notifier(app::planReviewProvider(*planId));
  notifier->updateDraftPlan(withStrategy(true));
  QCoro::waitFor(notifier->save());
  notifier->updateDraftPlan(withStrategy(false));
  waitUntil(
      [&] {
        return !container.read(app::planProjectionImpactProvider(*planId)).isLoading() &&
               !container.read(app::planSimulationImpactProvider(*planId)).isLoading();
      },
      180'000);
}

// Brings the picture's screen to what its marks describe.
void prepareHelpPicture(QWidget& window, app::reactive::ProviderContainer& container, const HelpPicture& picture) {
  const std::string& id = picture.screenshot.id;
  if (id == "find-answers") {
    waitUntil([&] { return window.findChild<QWidget*>(QStringLiteral("solver-example-answer")) != nullptr; }, 20'000);
    QApplication::processEvents();
    scrollToTopOf(window.findChild<QWidget*>(QStringLiteral("solver-question-picker")));
  } else if (id == "projection") {
    waitUntil([&] { return window.findChild<QWidget*>(QStringLiteral("projection-field-chart")) != nullptr; }, 20'000);
    waitUntil([] { return false; }, 3'000);
    scrollToTopOf(window.findChild<QWidget*>(QStringLiteral("projection-verdict")));
  } else {
    draftRothStrategy(container);
    openRothConversions(window, container);
  }
}

// The shown part of a widget in the picture's pixels (a widget that runs out of its scroll area
// counts as far as it shows); empty when it does not show.
QRectF shownBox(QWidget& window, QWidget& widget, const QRect& area, double scale) {
  if (!widget.isVisible()) return {};
  const QRect shown = widget.visibleRegion().boundingRect();
  const QPoint at = widget.mapTo(&window, shown.topLeft()) - area.topLeft();
  return {at.x() * scale, at.y() * scale, shown.width() * scale, shown.height() * scale};
}

// The box of the widget a mark names; empty when the window shows no such widget.
QRectF widgetBox(QWidget& window, const QString& path, const QRect& area, double scale) {
  QWidget* widget = &window;
  for (const QString& name : path.split(QLatin1Char('/'))) {
    if (name == QLatin1String("*")) {
      QRectF children;
      for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        children = children.united(shownBox(window, *child, area, scale));
      }
      return children;
    }
    widget = widget->findChild<QWidget*>(name);
    if (!widget) return {};
  }
  return shownBox(window, *widget, area, scale);
}

// Grabs the page area, cut to the picture's size, and checks every mark against the widgets it
// frames; 0 when the picture was written and every mark is within a few pixels of its widgets.
int saveHelpPicture(QWidget& window, const HelpPicture& picture, const QString& output) {
  constexpr double tolerance = 6;
  const QRect area = pageArea(window);
  const QPixmap grabbed = window.grab(area);
  const double scale = grabbed.devicePixelRatio();
  const ui::HelpScreenshot& shot = picture.screenshot;
  const QImage image = grabbed.toImage().copy(0, 0, static_cast<int>(shot.width), static_cast<int>(shot.height));
  int status = 0;
  if (image.width() != shot.width || image.height() != shot.height || !image.save(output, "PNG", 0)) {
    std::fprintf(stderr, "kestrova-shot: cannot write %s at %gx%g\n", qPrintable(output), shot.width, shot.height);
    status = 1;
  }
  // A mark stands this far clear of what it frames, within the picture.
  constexpr double clearance = 8;
  const QRectF pictureRect(0, 0, shot.width, shot.height);
  for (std::size_t i = 0; i < shot.marks.size() && i < picture.markedWidgets.size(); ++i) {
    QRectF box;
    for (const QString& path : picture.markedWidgets[i]) box = box.united(widgetBox(window, path, area, scale));
    if (!box.isEmpty()) box = box.adjusted(-clearance, -clearance, clearance, clearance).intersected(pictureRect);
    const ui::HelpScreenshotMark& mark = shot.marks[i];
    const bool fits = !box.isEmpty() && std::abs(box.left() - mark.left) <= tolerance &&
                      std::abs(box.top() - mark.top) <= tolerance && std::abs(box.width() - mark.width) <= tolerance &&
                      std::abs(box.height() - mark.height) <= tolerance;
    std::printf("%s mark %zu: %s at %g, %g, %g x %g; mark %g, %g, %g x %g\n", shot.id.c_str(), i + 1,
                qPrintable(picture.markedWidgets[i].join(QLatin1Char('+'))), box.left(), box.top(), box.width(),
                box.height(), mark.left, mark.top, mark.width, mark.height);
    if (!fits) {
      std::fprintf(stderr, "kestrova-shot: %s mark %zu does not frame %s\n", shot.id.c_str(), i + 1,
                   qPrintable(picture.markedWidgets[i].join(QLatin1Char('+'))));
      status = 3;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kestrova"));
  ui::NavigationSurface::setAnimationsEnabled(false);

  Request request;
  QStringList arguments = QApplication::arguments().mid(1);
  while (!arguments.isEmpty() && arguments.front().startsWith(QLatin1String("--"))) {
    const QString option = arguments.takeFirst();
    if (arguments.isEmpty()) return usage("an option lacks its value");
    const QString value = arguments.takeFirst();
    if (option == QLatin1String("--theme") && (value == QLatin1String("light") || value == QLatin1String("dark"))) {
      request.theme = value == QLatin1String("dark") ? app::AppThemeMode::dark : app::AppThemeMode::light;
    } else if (option == QLatin1String("--size") && parseSize(value)) {
      request.size = *parseSize(value);
    } else if (option == QLatin1String("--seed")) {
      request.seed = value;
    } else {
      return usage("unknown option or value");
    }
  }
  if (arguments.size() != 2) return usage("VIEW and OUT.png are required");
  request.view = arguments[0];
  request.output = arguments[1];

  if (request.seed && !seed(*request.seed)) return 1;
  if (request.view.startsWith(QLatin1String("resultsPanel"))) return shootResultsPanel(application, request);

  app::reactive::ProviderContainer container;
  // The terms are accepted where the app reads them, except for a view of the gate itself.
  const std::shared_ptr<QSettings> defaults = container.read(app::userDefaultsProvider);
  if (request.view != QLatin1String("terms")) {
    defaults->setValue(QStringLiteral("legal.termsVersionAccepted"), QString::fromUtf8(app::currentTermsVersion));
    defaults->setValue(QStringLiteral("legal.termsAcceptedAt"), QStringLiteral("2026-12-01T09:00:00.000Z"));
  } else {
    defaults->remove(QStringLiteral("legal.termsVersionAccepted"));
  }
  defaults->sync();

  const bool signIn = request.view == QLatin1String("signIn");
  // The income dialog opens over the Income & Expenses tab, on the plan's first income.
  const bool incomeDialog = request.view == QLatin1String("incomeDialog");
  const bool impactBar = request.view == QLatin1String("impactBar");
  const bool simulationScenario = request.view == QLatin1String("simulationScenario");
  const bool simulationDistribution = request.view == QLatin1String("simulationDistribution");
  const bool simulationResults =
      simulationScenario || simulationDistribution || request.view == QLatin1String("simulationResults");
  const bool rothConversions = request.view == QLatin1String("rothConversions");
  const bool solverAnswer = request.view == QLatin1String("solverAnswer");
  const std::optional<HelpPicture> helpPicture =
      request.view.startsWith(QLatin1String("helpPicture/")) ? helpPictureFor(request.view) : std::nullopt;
  const std::optional<HelpPicture> helpDialog =
      request.view.startsWith(QLatin1String("helpScreenshot/")) ? helpPictureFor(request.view) : std::nullopt;
  auto* window = new runner::MainWindow;
  window->setWindowTitle(QStringLiteral("Kestrova"));
  app::AppearanceSettings appearance;
  appearance.themeMode = request.theme;
  auto* root = new ui::AppRoot(application, {.closeController = window,
                                             .appearance = appearance,
                                             .container = &container,
                                             .placeMenuBar = [window](QMenuBar* bar) { window->setMenuBar(bar); }});
  window->setCentralWidget(root);
  if (request.view != QLatin1String("terms")) {
    // The shell shows the dashboard while the plans load: open the view once they are there.
    waitForPlans(container);
    const QString destination = signIn              ? QStringLiteral("dashboard")
                                : incomeDialog      ? QStringLiteral("planWorkspace/cashFlow")
                                : impactBar         ? QStringLiteral("planWorkspace/projection")
                                : simulationResults ? QStringLiteral("planWorkspace/simulation")
                                : rothConversions   ? QStringLiteral("planWorkspace/assumptions")
                                : solverAnswer      ? QStringLiteral("solver")
                                : helpPicture       ? helpPicture->destination
                                : helpDialog        ? QStringLiteral("help")
                                                    : request.view;
    if (!root->shellController() || !navigate(container, destination)) {
      return usage("unknown VIEW");
    }
  }
  window->resize(request.size);
  window->show();
  QPointer<QDialog> dialog = signIn ? ui::showAuthDialog(root, container) : nullptr;
  if (incomeDialog) dialog = openIncomeDialog(*window);
  if (impactBar) raiseSpending(container);
  if (simulationResults) runSimulation(container);
  if (simulationScenario) showScenarioTable(*window, container);
  if (simulationDistribution) {
    if (auto* panel = window->findChild<ui::NetWorthPercentilesPanel*>()) ui::scrollIntoView(*panel);
  }
  if (rothConversions) openRothConversions(*window, container);
  if (solverAnswer) {
    answerQuickSpending(container);
    QApplication::processEvents();
    if (auto* card = window->findChild<ui::SolverAnswerCard*>()) ui::scrollIntoView(*card);
  }
  if (helpPicture) {
    fitPageArea(*window, helpPicture->screenshot, window->devicePixelRatioF());
    prepareHelpPicture(*window, container, *helpPicture);
  }
  if (helpDialog) {
    const QCoro::Task<> showing = ui::showHelpScreenshotDialog(root, {}, helpDialog->screenshot);
    waitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5'000);
    dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  }

  int status = 0;
  QTimer::singleShot(800, &application, [&] {
    if (helpPicture) {
      status = saveHelpPicture(*window, *helpPicture, request.output);
      window->setPreventClose(false);
      QApplication::exit(status);
      return;
    }
    QImage image = window->grab().toImage();
    // A dialog is a window of its own: drawn over the main window where it stands.
    if (dialog) {
      QPainter painter(&image);
      const QPixmap shown = dialog->grab();
      const QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0));
      painter.drawPixmap(at, shown);
    }
    if (!image.save(request.output)) {
      std::fprintf(stderr, "kestrova-shot: cannot write %s\n", qPrintable(request.output));
      status = 1;
    }
    window->setPreventClose(false);
    QApplication::exit(status);
  });
  QApplication::exec();
  // The window goes before the state its screens watch.
  delete window;
  return status;
}
