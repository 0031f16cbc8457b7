/*
 * Asks for a new plan's name, shows what the plan will start from, and creates the plan as one
 * step of a navigation. askAndCreatePlan packs its arguments into a callable; when run, that
 * starts createAskedPlan, which awaits the asker, creates the plan and writes its id into the
 * request. askForNewPlan fits as the asker and opens CreatePlanDialog through askDialog. The
 * dialog listens to the settings and the financials in the container and rebuilds its rows when
 * either reports a change, so the container must outlive it.
 */
#include "ui/dialogs/create_plan_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/plan/document_limits.h"
#include "app/services/app_error_log.h"
#include "app/shaping/plan_metrics.h"
#include "app/state/financials/current_financial_state_provider.h"
#include "app/state/navigation/navigator.h"
#include "app/state/plans/new_plan.h"
#include "app/state/plans/plan_checks.h"
#include "app/state/plans/plan_operations.h"
#include "app/state/settings/global_settings_provider.h"
#include "ui/controls/icon_glyph.h"
#include "ui/controls/reporting_failure.h"
#include "ui/dialogs/dialog_answer.h"
#include "ui/dialogs/dialog_button_row.h"
#include "ui/dialogs/policy_links.h"
#include "ui/text/plain_label.h"
#include "ui/text/texts.h"
#include "ui/theme/design_scale.h"

namespace kestrova::ui {
namespace {

// Takes its arguments by value, so the coroutine keeps its own copies while it waits. container
// and request are plain pointers, and the caller must keep both alive until the task ends. parent
// is a QPointer that turns null when the window is destroyed, so it is tested again after each
// co_await.
QCoro::Task<bool> createAskedPlan(QPointer<QWidget> parent, app::reactive::ProviderContainer* container,
                                  NewPlanAsker ask, PlanCreationFailure onFailure, app::NavigationRequest* request) {
  QCoro::Task<std::optional<QString>> asking = ask(parent, *container);
  const std::optional<QString> name = co_await std::move(asking);
  // Only a missing name stops here. Create with a blank field answers an empty string, which is
  // still a name and goes on to createNamedPlan.
  if (!parent || !name) co_return false;
  try {
    QCoro::Task<engine::FinancialPlanPtr> creating = app::createNamedPlan(*container, name->toStdString());
    const engine::FinancialPlanPtr created = co_await std::move(creating);
    // The plan has been created by now; only the move to it is dropped.
    if (!parent) co_return false;
    request->planId = created->id;
    co_return true;
  } catch (const std::exception& error) {
    // The failure is reported only while the window is there, and an empty onFailure is allowed.
    // Either way the move is dropped.
    if (parent && onFailure) onFailure(error);
    co_return false;
  }
}

// Serves as the greatest width of the scrolled content and as the least width of the dialog
// itself.
constexpr int contentMaxWidth = 460;
constexpr const char* openThePage = "open the page";

struct StartingPointRow {
  IconName icon;
  QString key;
  QString title;
  QString subtitle;
  bool ready;
  // Runs on a click of "Set up". It may be empty only for a ready row, since buildRow connects it
  // just when the row is not ready.
  std::function<void()> setUp;
};

QWidget* buildRow(const StartingPointRow& row) {
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("starting-point-") + row.key);
  auto* layout = new QHBoxLayout(widget);
  layout->setContentsMargins(0, Spacing::xs, 0, Spacing::xs);
  layout->setSpacing(Spacing::md);
  layout->addWidget(new IconGlyph(row.icon, 20), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = plainLabel(row.title);
  title->setProperty("textRole", "label");
  auto* subtitle = plainLabel(row.subtitle);
  subtitle->setProperty("textRole", "small");
  subtitle->setWordWrap(true);
  texts->addWidget(title);
  texts->addWidget(subtitle);
  layout->addLayout(texts, 1);
  if (row.ready) {
    auto* check = new IconGlyph(IconName::check, 20);
    check->setObjectName(QStringLiteral("starting-point-ready-") + row.key);
    check->setAccessibleName(QStringLiteral("Ready"));
    layout->addWidget(check);
  } else {
    auto* setUp = new QPushButton(QStringLiteral("Set up"));
    setUp->setObjectName(QStringLiteral("starting-point-set-up-") + row.key);
    setUp->setProperty("variant", "text");
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter with the focus here
    // would then press "Set up" and close the dialog.
    setUp->setAutoDefault(false);
    QObject::connect(setUp, &QPushButton::clicked, setUp, row.setUp);
    layout->addWidget(setUp);
  }
  return widget;
}

}  // namespace

CreatePlanDialog::CreatePlanDialog(app::reactive::ProviderContainer& container, QWidget* parent)
    : QDialog(parent), container_(container) {
  setObjectName(QStringLiteral("create-plan-dialog"));
  setWindowTitle(QString::fromUtf8(Texts::newPlan));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(Spacing::xl, Spacing::xl, Spacing::xl, Spacing::lg);
  outer->setSpacing(Spacing::md);
  auto* title = plainLabel(QString::fromUtf8(Texts::newPlan));
  title->setProperty("textRole", "title");
  outer->addWidget(title);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  content->setMaximumWidth(contentMaxWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Spacing::sm);
  auto* label = plainLabel(QString::fromUtf8(Texts::planName));
  label->setProperty("textRole", "muted");
  column->addWidget(label);
  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("create-plan-name"));
  name_->setPlaceholderText(QStringLiteral("My Plan"));
  name_->setAccessibleName(label->text());
  // Within what a backup of the plan may hold.
  name_->setMaxLength(static_cast<int>(app::documentlimits::maxNameCharacters));
  label->setBuddy(name_);
  column->addWidget(name_);
  column->addSpacing(Spacing::xl);
  auto* heading = plainLabel(QStringLiteral("Starts from"));
  heading->setProperty("textRole", "label");
  column->addWidget(heading);
  auto* rowsHolder = new QWidget;
  rows_ = new QVBoxLayout(rowsHolder);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(Spacing::xs);
  column->addWidget(rowsHolder);
  column->addSpacing(Spacing::lg);
  auto* notice = new QHBoxLayout;
  notice->addWidget(new IconGlyph(IconName::lock, 16), 0, Qt::AlignTop);
  notice->addWidget(planStorageNotice(true), 1);
  column->addLayout(notice);
  column->addStretch(1);
  scroll->setWidget(content);
  outer->addWidget(scroll, 1);

  QPushButton* create =
      addDialogButtonRow(this, outer, QString(), {{QStringLiteral("create-plan-confirm"), QStringLiteral("Create")}},
                         DialogEnter::confirms)
          .confirm();
  connect(create, &QPushButton::clicked, this, &QDialog::accept);
  connect(name_, &QLineEdit::returnPressed, this, &QDialog::accept);

  // Registered after rows_ is set, because a rerender writes into that layout. The callback holds
  // `this`, so the subscriptions are kept as members of the dialog.
  const auto rerender = [this](const auto&, const auto&) { renderRows(); };
  settings_ = container_.listen(app::globalSettingsProvider, rerender);
  financials_ = container_.listen(app::currentFinancialStateProvider, rerender);
  renderRows();
  setMinimumWidth(contentMaxWidth);
  name_->setFocus();
}

void CreatePlanDialog::renderRows() {
  // Taking an item out of the layout frees neither the item nor its widget, so both are deleted
  // here, and the layout is empty before the new rows are added.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto settings = container_.read(app::globalSettingsProvider);
  const app::GlobalSettings* loaded = settings.valueOrNull();
  const auto financials = container_.read(app::currentFinancialStateProvider);
  const auto* state = financials.valueOrNull();
  // A set-up leaves the dialog first, then opens the page through the navigator.
  const auto leaveFor = [this](app::NavigationRequest request) {
    // reject() ends the dialog before the move starts. askDialog deletes it with deleteLater, so
    // container_ can still be read in the rest of this click. The asker then answers none, and
    // createAskedPlan returns false.
    return [this, request] {
      reject();
      startReportingFailure(container_.notifier(app::navigatorProvider)->go(request),
                            [](const std::exception_ptr& error) { app::reportUnexpectedError(openThePage, error); });
    };
  };
  // A state without a value gives a null pointer, and its row then counts as not ready. The last
  // row is always ready, so its null action is never connected.
  const StartingPointRow rows[] = {
      {IconName::account, QStringLiteral("household"), QStringLiteral("Household"),
       QStringLiteral("Birth dates and tax state, in Settings > Household"),
       loaded && app::hasCompleteTaxProfile(loaded->userContext.get()),
       leaveFor({.destination = app::ShellDestination::settings, .settingsTab = app::SettingsTab::household})},
      {IconName::wallet, QStringLiteral("current-financials"), QString::fromUtf8(Texts::currentFinancials),
       QStringLiteral("Accounts, assets, and debts, shared by all plans"),
       state && app::hasAnyCurrentFinancials(state->get()),
       leaveFor({.destination = app::ShellDestination::currentFinancials})},
      {IconName::tune, QStringLiteral("default-assumptions"), QStringLiteral("Default assumptions"),
       QStringLiteral("Change dates, income, expenses, and returns any time"), true, nullptr},
  };
  for (const StartingPointRow& row : rows) rows_->addWidget(buildRow(row));
}

QCoro::Task<std::optional<QString>> askForNewPlan(QWidget* parent, app::reactive::ProviderContainer& container) {
  auto* dialog = new CreatePlanDialog(container, parent);
  return askDialog<QString>(dialog, acceptedTrimmedText(dialog->nameField()));
}

std::function<QCoro::Task<bool>(app::NavigationRequest& request)> askAndCreatePlan(
    QWidget* parent, app::reactive::ProviderContainer& container, NewPlanAsker ask, PlanCreationFailure onFailure) {
  // The lambda is no coroutine itself: createAskedPlan copies the captures into its own frame, so
  // a started task can go on even if this callable is destroyed meanwhile.
  return [parent = QPointer<QWidget>(parent), container = &container, ask = std::move(ask),
          onFailure = std::move(onFailure)](app::NavigationRequest& request) {
    return createAskedPlan(parent, container, ask, onFailure, &request);
  };
}

}  // namespace kestrova::ui
