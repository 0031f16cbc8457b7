/*
 * Lays out the shell and redraws it from a ShellViewModel: a title bar with the plan picker, the
 * navigation, and a content column with header, impact bar slot and page. The constructor builds
 * the fixed widgets once; after that render() stores each new model and updates them in place.
 * Clicks change nothing here themselves but go out through ShellCallbacks, and their effect comes
 * back as a new model. The page is the exception to updating in place: renderContent replaces it
 * through buildPage when what it shows has changed.
 */
#include "ui/shell/app_shell.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/app_error_state.h"
#include "ui/controls/menu_button.h"
#include "ui/controls/reading_order.h"
#include "ui/controls/section_tab_bar.h"
#include "ui/controls/widget_discard.h"
#include "ui/results/plan_user_recovery_notice.h"
#include "ui/shell/navigation_parts.h"
#include "ui/shell/navigation_surface.h"
#include "ui/shell/plan_workspace_header.h"
#include "ui/text/plain_label.h"
#include "ui/text/plain_text.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

constexpr int titleBarHeight = 44;
// Limits the picker button and the names in its menu alike. The button's text gets 40 less, so 360
// pixels.
constexpr int pickerMaxWidth = 400;

// Equal stretches above and below keep the widget in the middle at any height. The holder has no
// parent yet; the layout it is added to gives it one.
QWidget* centred(QWidget* inner) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->addStretch(1);
  layout->addWidget(inner, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return holder;
}

// A plan named "Home" gives the app's title, a dash and "Home"; with no displayed name the "no
// plan selected" text takes its place.
QString pickerTitle(const ShellViewModel& m) {
  return m.appTitle + QStringLiteral(" — ") + m.displayedPlanName.value_or(QString::fromUtf8(Texts::noPlanSelected));
}

}  // namespace

// The callbacks are stored first because the navigation widgets are created from them. Each widget
// that render() touches has to exist before the constructor ends with its first render.
AppShell::AppShell(ShellCallbacks callbacks, MoneyDisplayModeSelector::Save saveMoneyDisplayMode, PageRoutes routes,
                   PageContext pages, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)), routes_(std::move(routes)), pages_(std::move(pages)) {
  setObjectName(QStringLiteral("app-shell"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildTitleBar());
  auto* rule = new QFrame;
  rule->setProperty("divider", true);
  rule->setFixedHeight(1);
  column->addWidget(rule);

  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  // Sidebar and rail are both built once and both stay up to date; the surface around them is told
  // which state to take by setExpanded.
  sidebar_ = new Sidebar(callbacks_);
  rail_ = new CompactNavigationRail(callbacks_);
  surface_ = new NavigationSurface(sidebar_, rail_);
  row->addWidget(surface_);
  auto* divider = new QFrame;
  divider->setProperty("divider", true);
  divider->setFixedWidth(1);
  row->addWidget(divider);

  contentColumn_ = new QVBoxLayout;
  contentColumn_->setSpacing(0);
  selector_ = new MoneyDisplayModeSelector(std::move(saveMoneyDisplayMode));
  std::vector<SectionTabItem> items;
  // A tab's value is its name from planWorkspaceTabNames, the same table that turns the chosen
  // value back into a tab below; the label is only what the user reads.
  for (const PlanWorkspaceItem& item : NavigationConfig::planWorkspaceItems()) {
    items.push_back({QString::fromUtf8(planWorkspaceTabNames.name(item.tab).data()),
                     icon(item.icon, QPalette::WindowText, 18), item.label, workspaceTabKey(item.tab)});
  }
  header_ = new PlanWorkspaceHeader(std::move(items), selector_);
  tabs_ = header_->tabs();
  connect(tabs_, &SectionTabBar::chosen, this, [this](const QString& value) {
    // A name that does not parse, or a missing callback, is ignored. The choice is only requested
    // here; the page follows when a model with the new tab is rendered.
    if (const auto tab = planWorkspaceTabNames.parse(value.toStdString()); tab && callbacks_.setWorkspaceTab) {
      callbacks_.setWorkspaceTab(*tab);
    }
  });
  contentColumn_->addWidget(header_);
  // Starts out empty with a margin-free layout. AppRoot::buildShell puts the impact bar in, and
  // renderContent decides whether the slot shows.
  impactBarSlot_ = new QWidget;
  impactBarSlot_->setObjectName(QStringLiteral("plan-impact-bar-slot"));
  new QVBoxLayout(impactBarSlot_);
  impactBarSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  contentColumn_->addWidget(impactBarSlot_);
  contentHolder_ = new QVBoxLayout;
  contentHolder_->setContentsMargins(0, 0, 0, 0);
  contentColumn_->addLayout(contentHolder_, 1);
  row->addLayout(contentColumn_, 1);
  column->addLayout(row, 1);

  // The default model gives the shell a complete look before the controller renders its first one.
  render(model_);
  renderContent(model_, true);
}

QWidget* AppShell::buildTitleBar() {
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("title-bar"));
  bar->setProperty("surface", "bar");
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedHeight(titleBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(Spacing::sm, 0, Spacing::sm, 0);
  toggle_ = new QToolButton(bar);
  toggle_->setObjectName(QStringLiteral("navigation-expansion-toggle"));
  toggle_->setIcon(icon(IconName::navigationToggle, QPalette::WindowText));
  toggle_->setIconSize(QSize(20, 20));
  toggle_->setCursor(Qt::PointingHandCursor);
  // The callback is looked at on each click, so an empty one makes the button do nothing.
  connect(toggle_, &QToolButton::clicked, this, [this] {
    if (callbacks_.toggleNavigation) callbacks_.toggleNavigation();
  });
  row->addWidget(toggle_);
  row->addStretch(1);
  picker_ = new QToolButton(bar);
  picker_->setObjectName(QStringLiteral("current-plan-picker"));
  picker_->setMaximumWidth(pickerMaxWidth);
  picker_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Mirrors the button so that the chevron stands to the right of the name; left to right, the
  // icon would come first.
  picker_->setLayoutDirection(Qt::RightToLeft);
  picker_->setIcon(icon(IconName::chevronDown, QPalette::WindowText, 16));
  picker_->setCursor(Qt::PointingHandCursor);
  QFont strong = picker_->font();
  strong.setWeight(QFont::DemiBold);
  picker_->setFont(strong);
  auto* menu = new QMenu(picker_);
  // The divider and the New Plan entry are the fixed tail of the menu. renderPlanPicker puts the
  // plans before them and must not remove them.
  pickerDivider_ = menu->addSeparator();
  pickerNewPlan_ = menu->addAction(QString::fromUtf8(Texts::newPlan));
  pickerNewPlan_->setObjectName(QStringLiteral("current-plan-picker-new-plan"));
  connect(pickerNewPlan_, &QAction::triggered, this, [this] {
    if (callbacks_.createPlan) callbacks_.createPlan();
  });
  setInstantMenu(*picker_, menu);
  row->addWidget(picker_);
  row->addStretch(1);
  accountSlot_ = new QWidget(bar);
  accountSlot_->setObjectName(QStringLiteral("account-button-slot"));
  // The slot is at least as wide as the toggle on the other side, which keeps the picker between
  // the two stretches centred even while the slot is empty.
  accountSlot_->setMinimumWidth(toggle_->sizeHint().width());
  new QHBoxLayout(accountSlot_);
  accountSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(accountSlot_);
  return bar;
}

// Half of what the header leaves of the content column: 700 pixels with a 100 pixel header allow
// the impact bar 300.
int AppShell::impactBarHeightLimit() const {
  return (contentColumn_->geometry().height() - header_->sizeHint().height()) / 2;
}

void AppShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The limit depends on the column's height, so listeners get a fresh value with each resize;
  // AppRoot passes it on to the impact bar.
  emit impactBarHeightLimitChanged(impactBarHeightLimit());
}

// Tab follows the reading order first; Qt's own focus chain takes over only when that finds no
// move to make.
bool AppShell::focusNextPrevChild(bool next) {
  return moveFocusInReadingOrder(this, next) || QWidget::focusNextPrevChild(next);
}

// The open or closed list is kept here and not in the model, so it survives a render, and changing
// it redraws the navigation without touching the page.
void AppShell::setPlansListExpanded(bool expanded) {
  plansListExpanded_ = expanded;
  renderNavigation();
}

void AppShell::render(const ShellViewModel& model) {
  // Copied before model_ is overwritten, because renderContent compares the old model with the new
  // one to decide whether the page may stay.
  const ShellViewModel previous = model_;
  model_ = model;
  renderTitleBar();
  renderNavigation();
  renderContent(previous, false);
}

void AppShell::renderTitleBar() {
  const bool expanded = model_.navigationExpanded;
  // Names what the next click will do, not the present state. The button has no text of its own,
  // so the tooltip doubles as its accessible name.
  toggle_->setToolTip(QString::fromUtf8(expanded ? Texts::collapseNavigation : Texts::expandNavigation));
  toggle_->setAccessibleName(toggle_->toolTip());
  const QString title = pickerTitle(model_);
  // Shortened first and only then protected against "&" being read as a mnemonic, so the extra
  // marks are neither measured nor cut apart.
  picker_->setText(
      withLiteralAmpersands(picker_->fontMetrics().elidedText(title, Qt::ElideRight, pickerMaxWidth - 40)));
  // Carries the full name, as the button may show it shortened.
  picker_->setToolTip(plainToolTip(QString::fromUtf8(Texts::currentPlanPrefix) +
                                   model_.displayedPlanName.value_or(QString::fromUtf8(Texts::noPlanSelected))));
  renderPlanPicker();
}

// Brings the menu in line with the plans while keeping the entries that stay. Going from A, B, C
// to C, A first removes B; C is then missing from position 0 and moves before A, and A is already
// right at position 1.
void AppShell::renderPlanPicker() {
  QMenu* menu = picker_->menu();
  // The key is both the entry's object name and the way to find it again. Plan ids have to differ,
  // since two equal ones would share a single entry.
  const auto entryKey = [](const QString& id) { return QStringLiteral("current-plan-picker-plan-") + id; };
  // actions() returns a list of its own, so removing entries from the menu does not disturb the
  // loop.
  for (QAction* entry : menu->actions()) {
    if (entry == pickerDivider_ || entry == pickerNewPlan_) continue;
    const bool listed = std::ranges::any_of(
        model_.plans, [&](const ShellPlanEntry& plan) { return entryKey(plan.id) == entry->objectName(); });
    if (!listed) {
      menu->removeAction(entry);
      // Out of the menu's children at once: a plan of that id may come back before it is deleted.
      entry->setParent(nullptr);
      entry->deleteLater();
    }
  }
  for (size_t at = 0; at < model_.plans.size(); ++at) {
    const ShellPlanEntry& plan = model_.plans[at];
    QAction* entry = menu->findChild<QAction*>(entryKey(plan.id), Qt::FindDirectChildrenOnly);
    if (!entry) {
      entry = new QAction(menu);
      entry->setObjectName(entryKey(plan.id));
      entry->setCheckable(true);
      // The id is held by value and belongs to the entry for good, so an entry that is kept across
      // renders still opens its own plan.
      connect(entry, &QAction::triggered, this, [this, id = plan.id] {
        if (callbacks_.openPlan) callbacks_.openPlan(id);
      });
    }
    const bool ticked = model_.effectiveSelectedPlanId == plan.id;
    // The ticked plan takes the displayed name, so the menu agrees with the title bar when that
    // differs from the list.
    const QString name = ticked && model_.displayedPlanName ? *model_.displayedPlanName : plan.name;
    entry->setText(withLiteralAmpersands(menu->fontMetrics().elidedText(name, Qt::ElideRight, pickerMaxWidth)));
    // Clicking a checkable action flips its tick by itself; this puts it back to what the model
    // says. It does not open a plan, since the handler listens to triggered, which setChecked does
    // not emit.
    entry->setChecked(ticked);
    // In list order, before the divider; an entry moves only when the order changed.
    QAction* next = menu->actions().value(static_cast<qsizetype>(at));
    // Position `at` is always filled, because the divider and New Plan follow the plans. Inserting
    // an action that the menu already holds moves it instead of doubling it.
    if (next != entry) menu->insertAction(next, entry);
  }
  // Without plans the menu holds New Plan alone, and a divider above it would separate nothing.
  pickerDivider_->setVisible(!model_.plans.empty());
}

void AppShell::renderNavigation() {
  sidebar_->render(model_, plansListExpanded_);
  // The rail is rendered even while the sidebar is showing, so switching between them needs no
  // catching up.
  rail_->render(model_);
  surface_->setExpanded(model_.navigationExpanded);
}

void AppShell::renderContent(const ShellViewModel& previous, bool first) {
  const bool workspace = model_.destination == ShellDestination::planWorkspace;
  // The header needs a name to show as well as a selected plan, whereas the impact bar slot below
  // only needs the plan.
  const bool planShown = workspace && model_.effectiveSelectedPlanId && model_.displayedPlanName;
  header_->setVisible(planShown);
  impactBarSlot_->setVisible(workspace && model_.effectiveSelectedPlanId);
  tabs_->setSelectedValue(QString::fromUtf8(planWorkspaceTabNames.name(model_.workspaceTab).data()));
  // The page is rebuilt only when what it shows changes, so a page keeps its state otherwise.
  const bool samePage = !first && previous.destination == model_.destination &&
                        previous.plansState == model_.plansState &&
                        previous.effectiveSelectedPlanId == model_.effectiveSelectedPlanId &&
                        previous.workspaceTab == model_.workspaceTab && previous.dataLocked == model_.dataLocked &&
                        previous.failureAction == model_.failureAction;
  // A renamed plan changes the title bar but none of the compared fields, so the page stays with
  // its scroll position and input; another tab, plan or destination replaces it.
  if (samePage && content_) return;
  // The old page goes before the new one is added, so the holder has one page at a time.
  discardWidget(content_);
  content_ = buildPage();
  contentHolder_->addWidget(content_);
}

// The order of the checks decides what wins: loading, then failure or locked data, then a missing
// selection, then the page itself. The caller gets a new widget each time and has to place it.
QWidget* AppShell::buildPage() {
  const ShellDestination destination = model_.destination;
  // Help does not depend on the plans, so it stays readable while they load or have failed.
  if (destination != ShellDestination::help) {
    if (model_.plansState == ShellViewModel::PlansState::loading) {
      auto* busy = new QProgressBar;
      busy->setObjectName(QStringLiteral("plans-loading"));
      // An equal minimum and maximum of 0 turns the bar into Qt's busy indicator, which shows
      // activity without a percentage.
      busy->setRange(0, 0);
      busy->setTextVisible(false);
      busy->setFixedWidth(160);
      return centred(busy);
    }
    // Locked data shares the error page with a failed load, even if the plans themselves were
    // read.
    if (model_.plansState == ShellViewModel::PlansState::failed || model_.dataLocked) {
      return new AppErrorState(model_.failureAction, model_.failureMessage, [this] {
        if (callbacks_.retryPlans) callbacks_.retryPlans();
      });
    }
  }
  if (destination == ShellDestination::planWorkspace) {
    if (!model_.effectiveSelectedPlanId) {
      auto* text = plainLabel(QString::fromUtf8(Texts::selectPlanFromSidebar));
      text->setObjectName(QStringLiteral("no-plan-selected"));
      text->setProperty("textRole", "muted");
      text->setAlignment(Qt::AlignCenter);
      return text;
    }
    for (const PlanWorkspaceItem& item : NavigationConfig::planWorkspaceItems()) {
      if (item.tab != model_.workspaceTab) continue;
      const QString& planId = *model_.effectiveSelectedPlanId;
      // The plan id goes into a copy, so pages_ stays free of it for the destinations that are
      // built without a plan.
      PageContext context = pages_;
      context.planId = planId;
      QWidget* page = routes_.build(item.tab, context);
      // One column per plan, so another plan gets a fresh notice and page.
      auto* column = new QWidget;
      column->setObjectName(QStringLiteral("plan-workspace-") + planId);
      auto* rows = new QVBoxLayout(column);
      rows->setContentsMargins(0, 0, 0, 0);
      rows->setSpacing(0);
      recoveryNoticeSlot_ = new QWidget;
      recoveryNoticeSlot_->setObjectName(QStringLiteral("plan-user-recovery-notice-slot"));
      new QVBoxLayout(recoveryNoticeSlot_);
      recoveryNoticeSlot_->layout()->setContentsMargins(0, 0, 0, 0);
      // Without a container the slot stays in place but empty.
      if (pages_.container) {
        recoveryNoticeSlot_->layout()->addWidget(new PlanUserRecoveryNotice(*pages_.container, planId.toStdString()));
      }
      rows->addWidget(recoveryNoticeSlot_);
      rows->addWidget(page, 1);
      return column;
    }
  }
  // Reached by the destinations outside the workspace, and by the workspace only if no item
  // matches the model's tab.
  return routes_.build(destination, pages_);
}

}  // namespace kestrova::ui
